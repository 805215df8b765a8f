// Draws the sample community's pictures. Reads lines
// "<bucket>\t<object name>\t<title or name>\t<category>" from standard input
// and writes each picture under <storage folder>/<bucket>/<object name>.
#include "devstack/art/Illustration.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lf_devstack_art <storage folder> < list\n");
        return 2;
    }
    // The absolute root is the prefix that the containment check below relies on.
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    int written = 0;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        // Lines with fewer than four tab-separated fields, an object name with "..", or a leading
        // '/' are skipped without a message; extra fields are ignored.
        if (f.size() < 4 || f[1].contains(QLatin1String("..")) || f[1].startsWith(QLatin1Char('/')))
            continue;
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + f[0] + QLatin1Char('/') + f[1]);
        // Only the object name is filtered above, so this check also rejects a bucket like ".."
        // that would leave the root after cleanPath.
        if (!path.startsWith(root + QLatin1Char('/')))
            continue;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The bucket "avatars" gets a 256×256 portrait of field 3; any other bucket gets an
        // 800×600 dish from the title and category.
        const bool avatar = f[0] == QLatin1String("avatars");
        const QImage image = avatar ? lf::devstack::drawAvatar(f[2], QSize(256, 256))
                                    : lf::devstack::drawDish(f[2], f[3], QSize(800, 600));
        // The format follows the file suffix. Dishes use quality 88 and avatars the default. The
        // first failure ends the run with 1, and pictures already written stay.
        if (!image.save(path, nullptr, avatar ? -1 : 88)) {
            std::fprintf(stderr, "lf_devstack_art: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    // The count goes to standard error, so standard output stays empty.
    std::fprintf(stderr, "lf_devstack_art: %d pictures\n", written);
    return 0;
}
