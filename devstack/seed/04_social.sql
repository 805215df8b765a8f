-- Favourites and comments spread across the recipes.
INSERT INTO public.favorites (user_id, recipe_id, created_at)
SELECT u.id, r.id, r.created_at + interval '1 day'
FROM auth.users u
JOIN public.recipes r ON r.author_id IS DISTINCT FROM u.id
WHERE (u.email = 'anna@loeffelstern.test'  AND abs(hashtext(r.title)) % 3 = 0)
   OR (u.email = 'ben@loeffelstern.test'   AND abs(hashtext(r.title)) % 4 = 1)
   OR (u.email = 'clara@loeffelstern.test' AND abs(hashtext(r.title)) % 3 = 2)
   OR (u.email = 'david@loeffelstern.test' AND abs(hashtext(r.title)) % 5 = 3);

-- A handful of comment texts, dealt out over the recipes by a stable hash.
WITH texts(n, content) AS (VALUES
  (0, 'Haben wir am Wochenende nachgekocht – die ganze Familie war begeistert!'),
  (1, 'Ich habe etwas weniger Zucker genommen, hat trotzdem super geschmeckt.'),
  (2, 'Genau wie bei meiner Oma. Danke fürs Teilen!'),
  (3, 'Tipp: Am Vortag zubereiten, dann schmeckt es noch besser.'),
  (4, 'Bei mir hat es etwas länger gedauert als angegeben, aber das Ergebnis war top.'),
  (5, 'Kann man das auch einfrieren?'),
  (6, 'Mit frischen Kräutern aus dem Garten ein Traum.'),
  (7, 'Das gibt es bei uns jetzt jede Woche.')
),
authors AS (
  SELECT id, row_number() OVER (ORDER BY email) - 1 AS k FROM auth.users
  WHERE email IN ('anna@loeffelstern.test', 'ben@loeffelstern.test', 'clara@loeffelstern.test')
),
slots AS (
  SELECT r.id AS recipe_id, r.author_id, r.created_at, g AS slot, abs(hashtext(r.title || g::text)) AS h
  FROM public.recipes r, generate_series(0, 2) AS g
)
INSERT INTO public.comments (recipe_id, author_id, content, created_at, updated_at)
SELECT s.recipe_id, a.id, t.content,
       s.created_at + (s.slot + 1) * interval '7 hours', s.created_at + (s.slot + 1) * interval '7 hours'
FROM slots s
JOIN authors a ON a.k = s.h % 3
JOIN texts t ON t.n = (s.h / 3) % 8
WHERE s.h % 5 < 3 AND a.id IS DISTINCT FROM s.author_id;

-- A comment whose author has since deleted the account.
INSERT INTO public.comments (recipe_id, author_id, content, created_at, updated_at)
SELECT id, NULL, 'Super Rezept, vielen Dank!', created_at + interval '2 days', created_at + interval '2 days'
FROM public.recipes WHERE title = 'Käsespätzle';
