/*
 * Provides the German text catalogue keyed by dotted paths, plus helpers around it. t() looks a
 * key up in a hash built once from the entries array and returns the key itself when it is absent.
 * Otherwise it fills {{name}} placeholders from a map in a single pass, writing whole-number
 * doubles as plain digits. The same array also feeds hasText() and catalogueKeys(). exampleEmail()
 * and infoLinkTargets() expose build-time values: the address that fills the email placeholders,
 * and the link targets for the info texts.
 */
#include "state/i18n/Catalogue.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace lf {

namespace {

// One key/text pair of the static catalogue. Both pointers refer to string literals, so no
// ownership is involved.
struct Entry
{
    // Dotted ASCII path, converted with fromLatin1 when the hash and key list are built.
    const char *key;
    // May contain {{name}} placeholders that fillPlaceholders() replaces at lookup time.
    const char *text; // UTF-8
};

// The German texts ("de", also the fallback language), one entry per key.
// Keys are the dotted paths from the root of the catalogue to a text.
constexpr Entry entries[] = {
    // common
    {"common.notAuthenticated", "Nicht angemeldet"},
    {"common.cancel", "Abbrechen"},
    {"common.back", "Zurück"},
    {"common.delete", "Löschen"},
    {"common.loading", "Laden"},
    {"common.unknownUser", "Unbekannt"},
    {"common.errorBoundaryTitle", "Etwas ist schiefgelaufen"},
    {"common.errorBoundaryMessage", "Ein unerwarteter Fehler ist aufgetreten."},
    {"common.errorBoundaryRetry", "Erneut versuchen"},
    // tabs
    {"tabs.appTitle", "Löffelstern"},
    {"tabs.recipes", "Rezepte"},
    {"tabs.favorites", "Favoriten"},
    {"tabs.new", "Neu"},
    {"tabs.info", "Info"},
    // auth
    {"auth.login.errorInvalidCredentials", "E-Mail oder Passwort ist falsch."},
    {"auth.login.errorEmailNotConfirmed", "E-Mail wurde noch nicht bestätigt."},
    {"auth.login.title", "Löffelstern"},
    {"auth.login.emailLabel", "E-Mail"},
    {"auth.login.emailPlaceholder", LF_EXAMPLE_EMAIL},
    {"auth.login.passwordLabel", "Passwort"},
    {"auth.login.passwordPlaceholder", "Passwort"},
    {"auth.login.submit", "Anmelden"},
    {"auth.login.noAccount", "Noch kein Konto?"},
    {"auth.login.register", "Jetzt registrieren"},
    {"auth.login.errorGeneric", "Anmeldung fehlgeschlagen. Bitte versuche es erneut."},
    {"auth.register.errorEmailTaken", "Diese E-Mail ist bereits registriert."},
    {"auth.register.errorPasswordLength", "Das Passwort muss mindestens 8 Zeichen lang sein."},
    {"auth.register.title", "Registrierung"},
    {"auth.register.displayNameLabel", "Anzeigename"},
    {"auth.register.displayNamePlaceholder", "Max Mustermann"},
    {"auth.register.emailLabel", "E-Mail"},
    {"auth.register.emailPlaceholder", LF_EXAMPLE_EMAIL},
    {"auth.register.passwordLabel", "Passwort"},
    {"auth.register.passwordPlaceholder", "Mindestens 8 Zeichen"},
    {"auth.register.confirmPasswordLabel", "Passwort bestätigen"},
    {"auth.register.confirmPasswordPlaceholder", "Passwort wiederholen"},
    {"auth.register.norboldFamilyLabel", "Voduvudedizuvad"},
    {"auth.register.norboldFamilyPlaceholder", "Optional auswählen..."},
    {"auth.register.submit", "Registrieren"},
    {"auth.register.errorGeneric", "Registrierung fehlgeschlagen. Bitte versuche es erneut."},
    {"auth.register.errorDisplayName", "Bitte gib einen Anzeigenamen ein."},
    {"auth.register.errorPasswordMin", "Mind. 8 Zeichen, Groß-/Kleinbuchstabe und Zahl."},
    {"auth.register.errorPasswordMismatch", "Passwörter stimmen nicht überein."},
    {"auth.register.successMessage", "Dein Konto wurde erfolgreich erstellt."},
    {"auth.invite.title", "Löffelstern"},
    {"auth.invite.label", "Einladungscode"},
    {"auth.invite.placeholder", "Code eingeben"},
    {"auth.invite.submit", "Weiter"},
    {"auth.invite.alreadyRegistered", "Bereits registriert?"},
    {"auth.invite.toLogin", "Zum Login"},
    {"auth.invite.invalidCode", "Ungültiger Einladungscode."},
    {"auth.invite.checkFailed", "Prüfung fehlgeschlagen. Bitte versuche es erneut."},
    {"auth.logout", "Abmelden"},
    {"auth.required.login", "Anmelden"},
    // info
    {"info.madeWith", "Made with"},
    {"info.by", "by Zodezuzozazir Lirn"},
    {"info.instagram", LF_INSTAGRAM_ACCOUNT},
    {"info.supportTitle", "Projekt unterstützen"},
    {"info.supportFeedback", "Feedback & Ideen"},
    {"info.linksTitle", "Gut zu wissen"},
    {"info.linkMeatless", "Fleischlose Ernährung im DV Lirn"},
    {"info.linkProVeg", "ProVeg Deutschland"},
    {"info.linkVeganuary", "Veganuary"},
    {"info.linkEatThis", "eat this! – Vegane Rezepte"},
    // recipe
    {"recipe.editor.titleNew", "Neues Rezept"},
    {"recipe.editor.errorCreateFailed", "Rezept konnte nicht erstellt werden"},
    {"recipe.editor.titleEdit", "Rezept bearbeiten"},
    {"recipe.editor.titleLabel", "Titel *"},
    {"recipe.editor.titlePlaceholder", "z.B. Omas Kartoffelsalat"},
    {"recipe.editor.descriptionLabel", "Beschreibung"},
    {"recipe.editor.descriptionPlaceholder", "Kurze Beschreibung des Rezepts..."},
    {"recipe.editor.imageLabel", "Bild"},
    {"recipe.editor.categoryLabel", "Kategorie"},
    {"recipe.editor.categoryPlaceholder", "Kategorie wählen..."},
    {"recipe.editor.servingsLabel", "Portionen *"},
    {"recipe.editor.prepTimeLabel", "Zeit (Min)"},
    {"recipe.editor.tagsLabel", "Tags"},
    {"recipe.editor.tagsPlaceholder", "z.B. vegetarisch"},
    {"recipe.editor.utensilsLabel", "Utensilien"},
    {"recipe.editor.utensilsPlaceholder", "z.B. großer Topf"},
    {"recipe.editor.ingredientsTitle", "Zutaten *"},
    {"recipe.editor.addIngredient", "Zutat hinzufügen"},
    {"recipe.editor.stepsTitle", "Zubereitung *"},
    {"recipe.editor.addStep", "Schritt hinzufügen"},
    {"recipe.editor.submitNew", "Rezept speichern"},
    {"recipe.editor.submitEdit", "Rezept aktualisieren"},
    {"recipe.editor.errorTitle", "Titel ist erforderlich"},
    {"recipe.editor.errorIngredients", "Mindestens eine Zutat erforderlich"},
    {"recipe.editor.errorSteps", "Mindestens ein Zubereitungsschritt erforderlich"},
    {"recipe.editor.errorSaveFailed", "Rezept konnte nicht gespeichert werden"},
    {"recipe.editor.errorLoadFailed", "Rezept konnte nicht geladen werden"},
    {"recipe.detail.notFound", "Rezept nicht gefunden."},
    {"recipe.detail.edit", "Bearbeiten"},
    {"recipe.detail.noPhoto", "Kein Foto"},
    {"recipe.detail.removeFavorite", "Favorit entfernen"},
    {"recipe.detail.addFavorite", "Als Favorit merken"},
    {"recipe.detail.minuteShort", "Min"},
    {"recipe.detail.utensilsTitle", "Utensilien"},
    {"recipe.detail.ingredientsTitle", "Zutaten"},
    {"recipe.detail.servingsLabel", "Portionen"},
    {"recipe.detail.stepsTitle", "Zubereitung"},
    {"recipe.detail.deleteTitle", "Rezept löschen"},
    {"recipe.detail.deleteMessage", "Möchtest du dieses Rezept wirklich löschen? Diese Aktion kann nicht rückgängig gemacht werden."},
    {"recipe.detail.deleteButton", "Löschen"},
    {"recipe.card.noPhoto", "Kein Foto"},
    {"recipe.card.minuteShort", "Min"},
    // favorites
    {"favorites.searchPlaceholder", "Favoriten durchsuchen"},
    {"favorites.empty", "Noch keine Favoriten."},
    {"favorites.emptyHint", "Finde dein Lieblingsrezept in der Rezeptliste!"},
    {"favorites.guestTitle", "Favoriten"},
    {"favorites.guestHint", "Melde dich an, um Rezepte zu favorisieren."},
    // recipes
    {"recipes.empty", "Keine Rezepte gefunden."},
    // comments
    {"comments.title", "Kommentare ({{count}})"},
    {"comments.loading", "Kommentare laden"},
    {"comments.empty", "Noch keine Kommentare. Schreib den ersten!"},
    {"comments.inputPlaceholder", "Kommentar schreiben..."},
    {"comments.inputLabel", "Kommentar schreiben"},
    {"comments.deleteTitle", "Kommentar löschen"},
    {"comments.deleteMessage", "Möchtest du diesen Kommentar wirklich löschen?"},
    {"comments.deleteButton", "Löschen"},
    // account
    {"account.changePassword.errorPasswordMin", "Mind. 8 Zeichen, Groß-/Kleinbuchstabe und Zahl."},
    {"account.changePassword.title", "Passwort ändern"},
    {"account.changePassword.currentPasswordLabel", "Aktuelles Passwort"},
    {"account.changePassword.currentPasswordPlaceholder", "Aktuelles Passwort eingeben"},
    {"account.changePassword.errorCurrentPasswordRequired", "Bitte gib dein aktuelles Passwort ein."},
    {"account.changePassword.errorCurrentPasswordWrong", "Aktuelles Passwort ist falsch."},
    {"account.changePassword.newPasswordLabel", "Neues Passwort"},
    {"account.changePassword.newPasswordPlaceholder", "Mindestens 8 Zeichen"},
    {"account.changePassword.confirmPasswordLabel", "Passwort bestätigen"},
    {"account.changePassword.confirmPasswordPlaceholder", "Passwort wiederholen"},
    {"account.changePassword.submit", "Passwort ändern"},
    {"account.changePassword.errorPasswordMismatch", "Passwörter stimmen nicht überein."},
    {"account.changePassword.errorChangeFailed", "Passwort konnte nicht geändert werden."},
    {"account.changePassword.successMessage", "Passwort wurde geändert."},
    {"account.editProfile.title", "Profil bearbeiten"},
    {"account.editProfile.displayNameLabel", "Anzeigename"},
    {"account.editProfile.norboldFamilyLabel", "Voduvudedizuvad"},
    {"account.editProfile.save", "Speichern"},
    {"account.editProfile.errorDisplayName", "Bitte gib einen Anzeigenamen ein."},
    {"account.editProfile.errorSaveFailed", "Profil konnte nicht gespeichert werden."},
    {"account.editProfile.successMessage", "Profil wurde aktualisiert."},
    {"account.editProfile.avatarChange", "Profilbild ändern"},
    {"account.editProfile.avatarRemove", "Profilbild entfernen"},
    {"account.guest.message", "Melde dich an, um dein Profil zu verwalten und eigene Rezepte zu erstellen."},
    {"account.guest.login", "Anmelden"},
    {"account.guest.noAccount", "Noch kein Konto?"},
    {"account.guest.register", "Jetzt registrieren"},
    {"account.deleteAccount.menuItem", "Account löschen"},
    {"account.deleteAccount.alertTitle", "Account löschen"},
    {"account.deleteAccount.alertMessage", "Möchtest du deinen Account wirklich löschen? Deine Rezepte und Kommentare bleiben erhalten."},
    {"account.deleteAccount.alertConfirm", "Endgültig löschen"},
    {"account.deleteAccount.errorDeleteFailed", "Account konnte nicht gelöscht werden."},
    // components
    {"components.searchBar.placeholder", "Rezept suchen..."},
    {"components.combobox.defaultPlaceholder", "Auswählen..."},
    {"components.combobox.searchPlaceholder", "Suchen..."},
    {"components.combobox.noResults", "Keine Ergebnisse"},
    {"components.combobox.moreResults", "{{count}} weitere..."},
    {"components.numberStepper.decrease", "{{label}} verringern"},
    {"components.numberStepper.increase", "{{label}} erhöhen"},
    {"components.numberStepper.edit", "{{label}} direkt eingeben"},
    {"components.tagInput.addPlaceholder", "Hinzufügen..."},
    {"components.tagInput.removeTag", "{{tag}} entfernen"},
    {"components.tagInput.addButton", "{{label}} hinzufügen"},
    {"components.ingredientRow.unitLabel", "Einheit"},
    {"components.ingredientRow.amountPlaceholder", "Menge"},
    {"components.ingredientRow.namePlaceholder", "Zutat"},
    {"components.stepRow.placeholder", "Zubereitungsschritt beschreiben..."},
    {"components.stepRow.accessibilityLabel", "Schritt {{step}} Anleitung"},
    {"components.categoryFilter.all", "Alle"},
    {"components.categoryFilter.ariaLabel", "Kategoriefilter"},
    {"components.sortPicker.newest", "Neueste"},
    {"components.sortPicker.mostPopular", "Beliebteste"},
    {"components.sortPicker.ariaLabel", "Sortierung wählen"},
    {"components.pagination.previous", "Zurück"},
    {"components.pagination.next", "Weiter"},
    {"components.pagination.goToPrevious", "Zur vorherigen Seite"},
    {"components.pagination.goToNext", "Zur nächsten Seite"},
    {"components.pagination.morePages", "Weitere Seiten"},
    // units
    {"units.EL", "EL"},
    {"units.Stk", "Stück"},
    {"units.none", "ohne Einheit"},
    {"units.g", "g"},
    {"units.kg", "kg"},
    {"units.ml", "ml"},
    {"units.l", "l"},
    {"units.TL", "TL"},
    {"units.Prise", "Prise(n)"},
    {"units.Bund", "Bund"},
    {"units.Packung", "Packung(en)"},
    {"units.Dose", "Dose(n)"},
    {"units.Becher", "Becher"},
    {"units.Scheibe", "Scheibe(n)"},
    // time
    {"time.justNow", "gerade eben"},
    {"time.minutesSingular", "vor 1 Minute"},
    {"time.minutesPlural", "vor {{count}} Minuten"},
    {"time.hoursSingular", "vor 1 Stunde"},
    {"time.hoursPlural", "vor {{count}} Stunden"},
    {"time.daysSingular", "vor 1 Tag"},
    {"time.daysPlural", "vor {{count}} Tagen"},
    {"time.weeksSingular", "vor 1 Woche"},
    {"time.weeksPlural", "vor {{count}} Wochen"},
    {"time.monthsSingular", "vor 1 Monat"},
    {"time.monthsPlural", "vor {{count}} Monaten"},
    {"time.yearsSingular", "vor 1 Jahr"},
    {"time.yearsPlural", "vor {{count}} Jahren"},
};

// Returns the process-wide lookup hash. It is built once on first use from entries; C++ guarantees
// that a function-local static is initialised exactly once, even with concurrent first callers.
// Later calls return the same read-only hash.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> hash;
        // Reserves the full entry count up front so insertion does not rehash.
        hash.reserve(qsizetype(std::size(entries)));
        // QHash::insert replaces an existing key, so if a key were listed twice, the later text
        // would win here. catalogueKeys() would still list it twice.
        for (const Entry &entry : entries)
            hash.insert(QString::fromLatin1(entry.key), QString::fromUtf8(entry.text));
        return hash;
    }();
    return texts;
}

// A value as it fills a placeholder: texts unchanged, whole numbers as plain
// digits without grouping.
QString valueText(const QVariant &value)
{
    // Only floating-point variants get special formatting. Integers, strings, booleans and
    // everything else fall through to QVariant::toString(), which for an int already gives digits
    // without grouping, e.g. 1000 gives "1000".
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // A finite double with no fractional part below 2^53 in magnitude is written through
        // qint64, so 3.0 gives "3" rather than "3.0" or an exponent. Beyond that bound the cast is
        // avoided, and such values, like 1e20, take the 'g' branch instead, giving "1e+20".
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        // Shortest round-trip form. For example, 2.5 gives "2.5", 0.1 gives "0.1", and NaN or
        // infinity give Qt's text for them.
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        // Values whose toString() is empty, such as types QVariant cannot convert, insert an empty
        // string rather than keeping the placeholder.
        return value.toString();
    }
}

} // namespace

// Looks up the text for a key and fills its placeholders. An empty values map leaves every
// placeholder in place.
QString t(const QString &key, const QVariantMap &values)
{
    const auto it = table().constFind(key);
    // An unknown key comes back verbatim, unfilled, so a missing text shows as its dotted path.
    // hasText() distinguishes this from a text that happens to equal its key.
    if (it == table().constEnd())
        return key;
    // For example, "comments.title" with {count: 3} gives "Kommentare (3)".
    return fillPlaceholders(*it, values);
}

// Fills {{name}} placeholders in any text, not only catalogue texts, so callers may pass their own
// strings.
QString fillPlaceholders(const QString &text, const QVariantMap &values)
{
    // Text without "{{" is returned as is, skipping the regular expression entirely.
    if (!text.contains(QLatin1String("{{")))
        return text;

    // One pass over the text, so that inserted values are never read as
    // placeholders themselves.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*([^{}]*?)\\s*\\}\\}"));
    QString out;
    // Index just past the last match; the text between matches is copied unchanged.
    qsizetype last = 0;
    // Matches are found on the original text and never on out, so a value such as "{{tag}}" is
    // inserted literally. Whitespace inside the braces is excluded from the captured name, so "{{
    // count }}" looks up "count".
    for (auto match = placeholder.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // Copies the literal text between the previous match and this one.
        out += QStringView(text).sliced(last, m.capturedStart() - last);
        // Map keys are case-sensitive, so "{{Count}}" is not filled by a "count" value.
        const auto value = values.constFind(m.captured(1));
        // A key present with an invalid or null QVariant is treated as absent. For example,
        // {count: QVariant()} leaves "{{count}}" in the output.
        if (value != values.constEnd() && value->isValid() && !value->isNull())
            out += valueText(*value);
        else
            out += m.captured(); // no value given: the placeholder stays
        // Advances past the whole placeholder, including its braces.
        last = m.capturedEnd();
    }
    // Appends whatever follows the last placeholder; this is empty when the text ends with one.
    out += QStringView(text).sliced(last);
    return out;
}

// Exact, case-sensitive key match against the hash, independent of any placeholder content.
bool hasText(const QString &key)
{
    return table().contains(key);
}

// Keys in the order of the entries array, unlike the hash's unordered iteration. The list is
// rebuilt on each call.
QStringList catalogueKeys()
{
    QStringList keys;
    for (const Entry &entry : entries)
        keys.append(QString::fromLatin1(entry.key));
    return keys;
}

// The same build-time value that fills both email placeholders, so callers can match what the
// login and register fields show.
QString exampleEmail()
{
    return QStringLiteral(LF_EXAMPLE_EMAIL);
}

// Maps the info texts' catalogue keys to their link addresses, all fixed at build time. Keys not
// listed here, such as "info.madeWith", have no link target.
QVariantMap infoLinkTargets()
{
    return {
        {QStringLiteral("info.instagram"), QStringLiteral(LF_INFO_INSTAGRAM_URL)},
        {QStringLiteral("info.supportFeedback"), QStringLiteral(LF_INFO_FEEDBACK_URL)},
        {QStringLiteral("info.linkMeatless"), QStringLiteral(LF_INFO_MEATLESS_URL)},
        {QStringLiteral("info.linkProVeg"), QStringLiteral(LF_INFO_PROVEG_URL)},
        {QStringLiteral("info.linkVeganuary"), QStringLiteral(LF_INFO_VEGANUARY_URL)},
        {QStringLiteral("info.linkEatThis"), QStringLiteral(LF_INFO_EATTHIS_URL)},
    };
}

} // namespace lf
