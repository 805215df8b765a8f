-- Reference data: categories, chapters and invitation codes.
INSERT INTO public.categories (name, sort_order) VALUES
  ('Hauptgericht', 1), ('Vorspeise', 2), ('Suppe', 3), ('Salat', 4), ('Dessert', 5),
  ('Backen', 6), ('Frühstück', 7), ('Snack', 8), ('Getränk', 9);

INSERT INTO public.norbold_families (name) VALUES
  ('Aachener Kochrunde'), ('Augsburger Pfännchen'), ('Bamberger Rauchküche'),
  ('Berliner Kiezküche'), ('Bielefelder Backstube'), ('Bonner Suppentopf'),
  ('Bremer Kombüse'), ('Chemnitzer Herdfeuer'), ('Dresdner Stollenkreis'),
  ('Düsseldorfer Löffelbande'), ('Erfurter Klößerunde'), ('Essener Kochpott'),
  ('Flensburger Fischküche'), ('Frankfurter Grüne Soße'), ('Freiburger Schwarzwaldtisch'),
  ('Göttinger Gewürzregal'), ('Hamburger Hafenküche'), ('Hannoveraner Herd'),
  ('Heidelberger Tafelrunde'), ('Kasseler Kochlöffel'), ('Kieler Förde-Küche'),
  ('Kölner Veedelsküche'), ('Leipziger Allerlei'), ('Lübecker Marzipanrunde'),
  ('Mainzer Weck-Runde'), ('Münchner Brotzeit'), ('Münsteraner Pfefferpotthast'),
  ('Nürnberger Lebkuchenzirkel'), ('Regensburger Wurstkuchl'), ('Stuttgarter Spätzleschaber'),
  ('Trierer Viezküche'), ('Würzburger Weinküche');

-- Long random codes: one active, one inactive, and one stored twice as
-- active (a lookup of it matches two rows and is therefore refused).
INSERT INTO public.invitation_codes (code, is_active) VALUES
  ('LSTERN-8F3K-Q2ZP-7MWX-D4RA', true),
  ('LSTERN-V6NB-H3TQ-9KLE-P2WS', false),
  ('LSTERN-DUPE-5KQ8-W2RX-9TLC', true),
  ('LSTERN-DUPE-5KQ8-W2RX-9TLC', true);
