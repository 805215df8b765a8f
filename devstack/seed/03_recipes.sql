-- About forty recipes of the demo members. Ingredients are written as
-- 'amount|unit|name' (empty amount or unit: none). Some recipes have no
-- photo, category, time or description on purpose.
CREATE SCHEMA seed;

CREATE FUNCTION seed.recipe(p_author text, p_title text, p_category text, p_servings integer,
                            p_prep integer, p_description text, p_photo boolean, p_days_ago numeric,
                            p_ingredients text[], p_steps text[], p_tags text[], p_utensils text[])
RETURNS uuid LANGUAGE plpgsql AS $$
DECLARE
  v_author uuid := (SELECT id FROM auth.users WHERE email = p_author || '@loeffelstern.test');
  v_id uuid;
  v_when timestamptz := now() - p_days_ago * interval '1 day';
  v_parts text[];
BEGIN
  INSERT INTO public.recipes (title, description, image_path, prep_time_minutes, servings,
                              category_id, author_id, created_at, updated_at)
  VALUES (p_title, p_description,
          CASE WHEN p_photo THEN v_author::text || '/seed-' || left(md5(p_title), 12) || '.jpg' END,
          p_prep, p_servings, (SELECT id FROM public.categories WHERE name = p_category),
          v_author, v_when, v_when)
  RETURNING id INTO v_id;

  FOR i IN 1 .. coalesce(array_length(p_ingredients, 1), 0) LOOP
    v_parts := string_to_array(p_ingredients[i], '|');
    INSERT INTO public.ingredients (recipe_id, name, amount, unit, sort_order)
    VALUES (v_id, v_parts[3], nullif(v_parts[1], '')::numeric, nullif(v_parts[2], ''), i - 1);
  END LOOP;
  FOR i IN 1 .. coalesce(array_length(p_steps, 1), 0) LOOP
    INSERT INTO public.steps (recipe_id, instruction, sort_order) VALUES (v_id, p_steps[i], i - 1);
  END LOOP;
  INSERT INTO public.recipe_tags (recipe_id, tag) SELECT v_id, t FROM unnest(p_tags) AS t;
  INSERT INTO public.recipe_utensils (recipe_id, name) SELECT v_id, u FROM unnest(p_utensils) AS u;
  RETURN v_id;
END
$$;

SELECT seed.recipe('anna', 'Kartoffelsuppe mit Würstchen', 'Suppe', 4, 45,
  'Eine sämige Kartoffelsuppe wie bei Oma, mit Wiener Würstchen und frischem Majoran.', true, 2.1,
  ARRAY['1|kg|mehligkochende Kartoffeln', '2|Stk|Möhren', '0.25|Stk|Knollensellerie', '1|Stk|Stange Lauch',
        '1|Stk|Zwiebel', '1|l|Gemüsebrühe', '200|ml|Sahne', '4|Stk|Wiener Würstchen', '1|TL|getrockneter Majoran',
        '1|Prise|Muskatnuss', '|Prise|Salz und Pfeffer'],
  ARRAY['Kartoffeln, Möhren und Sellerie schälen und würfeln, Lauch in Ringe schneiden.',
        'Zwiebel in einem großen Topf glasig dünsten, Gemüse zugeben und kurz mitbraten.',
        'Mit Brühe ablöschen und 25 Minuten köcheln lassen.',
        'Etwa die Hälfte grob pürieren, Sahne einrühren und mit Majoran, Muskat, Salz und Pfeffer abschmecken.',
        'Würstchen in Scheiben schneiden und in der Suppe erwärmen.'],
  ARRAY['Hausmannskost', 'Winter'], ARRAY['großer Topf', 'Pürierstab']);

SELECT seed.recipe('ben', 'Käsespätzle', 'Hauptgericht', 4, 50,
  'Allgäuer Käsespätzle mit würzigem Bergkäse und Röstzwiebeln.', true, 3.4,
  ARRAY['500|g|Mehl', '5|Stk|Eier', '150|ml|Mineralwasser', '1|TL|Salz', '250|g|Bergkäse, gerieben',
        '100|g|Emmentaler, gerieben', '3|Stk|Zwiebeln', '2|EL|Butter', '1|Bund|Schnittlauch'],
  ARRAY['Mehl, Eier, Wasser und Salz zu einem zähen Teig schlagen, bis er Blasen wirft.',
        'Teig 15 Minuten ruhen lassen.',
        'Zwiebeln in Ringe schneiden und in Butter goldbraun rösten.',
        'Teig portionsweise in kochendes Salzwasser schaben, aufschwimmende Spätzle abschöpfen.',
        'Spätzle lagenweise mit Käse in eine Form schichten und im Ofen bei 180 °C 10 Minuten überbacken.',
        'Mit Röstzwiebeln und Schnittlauch servieren.'],
  ARRAY['vegetarisch', 'Schwaben'], ARRAY['Spätzlehobel', 'Auflaufform']);

SELECT seed.recipe('clara', 'Apfelstrudel', 'Dessert', 8, 90,
  'Hauchdünn ausgezogener Strudelteig mit Äpfeln, Rosinen und Zimt.', true, 5.0,
  ARRAY['250|g|Mehl', '125|ml|lauwarmes Wasser', '3|EL|Öl', '1|Prise|Salz', '1.5|kg|säuerliche Äpfel',
        '80|g|Zucker', '60|g|Rosinen', '1|TL|Zimt', '80|g|Semmelbrösel', '100|g|Butter', '1|Packung|Vanillezucker'],
  ARRAY['Mehl, Wasser, Öl und Salz zu einem glatten Teig kneten, mit Öl bestreichen und 30 Minuten ruhen lassen.',
        'Äpfel schälen, in feine Scheiben schneiden und mit Zucker, Vanillezucker, Zimt und Rosinen mischen.',
        'Semmelbrösel in der Hälfte der Butter rösten.',
        'Teig auf einem bemehlten Tuch hauchdünn ausziehen, mit Bröseln bestreuen und die Äpfel verteilen.',
        'Mit Hilfe des Tuchs aufrollen, mit restlicher Butter bestreichen und bei 190 °C 40 Minuten backen.'],
  ARRAY['Klassiker', 'Österreich'], ARRAY['Geschirrtuch', 'Backblech']);

SELECT seed.recipe('anna', 'Labskaus', 'Hauptgericht', 4, 60,
  'Das Seemannsgericht aus Hamburg mit Spiegelei, Rollmops und Roter Bete.', true, 6.3,
  ARRAY['500|g|gepökeltes Rindfleisch (Corned Beef)', '800|g|Kartoffeln', '2|Stk|Zwiebeln', '1|Dose|Rote Bete',
        '4|Stk|Gewürzgurken', '4|Stk|Eier', '4|Stk|Rollmöpse', '2|EL|Schmalz'],
  ARRAY['Kartoffeln kochen und stampfen.', 'Zwiebeln würfeln und im Schmalz andünsten, Fleisch zerpflücken und mitbraten.',
        'Kartoffeln, Fleisch und etwas Rote-Bete-Saft vermengen und abschmecken.',
        'Mit Spiegelei, Gurke, Rollmops und Roter Bete anrichten.'],
  ARRAY['Norddeutsch'], ARRAY['Kartoffelstampfer', 'Pfanne']);

SELECT seed.recipe('ben', 'Obatzda', 'Snack', 4, 15,
  'Bayerischer Käseaufstrich für die Brotzeit.', true, 7.7,
  ARRAY['200|g|reifer Camembert', '50|g|weiche Butter', '1|Stk|kleine Zwiebel', '1|TL|Paprikapulver edelsüß',
        '0.5|TL|Kümmel', '2|EL|Bier', '|Prise|Salz und Pfeffer'],
  ARRAY['Camembert mit einer Gabel zerdrücken und mit der Butter verkneten.',
        'Zwiebel fein würfeln und mit Paprika, Kümmel und Bier unterrühren.',
        'Abschmecken und mit Brezn und Radieserl servieren.'],
  ARRAY['Brotzeit', 'vegetarisch', 'Bayern'], ARRAY['Gabel', 'Schüssel']);

SELECT seed.recipe('clara', 'Linsensalat mit Ziegenkäse', 'Salat', 2, 30,
  'Lauwarmer Salat aus Berglinsen mit Rucola, Walnüssen und Ziegenfrischkäse.', true, 8.2,
  ARRAY['150|g|Berglinsen', '1|Stk|rote Zwiebel', '50|g|Rucola', '100|g|Ziegenfrischkäse', '30|g|Walnusskerne',
        '3|EL|Olivenöl', '2|EL|Balsamico', '1|TL|Honig', '1|TL|Senf'],
  ARRAY['Linsen in ungesalzenem Wasser 20 Minuten bissfest garen.', 'Aus Öl, Essig, Honig und Senf ein Dressing rühren.',
        'Linsen abgießen, mit Zwiebel und Dressing mischen.', 'Mit Rucola, Ziegenkäse und gerösteten Walnüssen anrichten.'],
  ARRAY['vegetarisch', 'schnell'], ARRAY['Topf', 'Sieb']);

SELECT seed.recipe('anna', 'Franzbrötchen', 'Backen', 12, 120,
  'Hamburger Zimtgebäck aus Plunderteig.', true, 9.9,
  ARRAY['500|g|Mehl', '1|Packung|Trockenhefe', '250|ml|lauwarme Milch', '60|g|Zucker', '1|Prise|Salz',
        '200|g|kalte Butter', '100|g|brauner Zucker', '2|EL|Zimt'],
  ARRAY['Mehl, Hefe, Milch, Zucker und Salz zu einem Hefeteig kneten und 1 Stunde gehen lassen.',
        'Teig ausrollen, Butterplatte einschlagen und zweimal tourieren.',
        'Teig dünn ausrollen, mit Zimtzucker bestreuen und aufrollen.',
        'In Stücke schneiden, mit einem Kochlöffelstiel eindrücken und bei 200 °C 18 Minuten backen.'],
  ARRAY['Hamburg', 'Gebäck'], ARRAY['Nudelholz', 'Backblech']);

SELECT seed.recipe('ben', 'Schweinebraten mit Kruste', 'Hauptgericht', 6, 180,
  'Krustenbraten aus der Schulter mit dunkler Biersoße.', true, 11.5,
  ARRAY['1.5|kg|Schweineschulter mit Schwarte', '2|Stk|Zwiebeln', '2|Stk|Möhren', '500|ml|dunkles Bier',
        '250|ml|Fleischbrühe', '1|TL|Kümmel', '2|Stk|Knoblauchzehen', '1|TL|Salz'],
  ARRAY['Schwarte rautenförmig einschneiden, Fleisch mit Salz, Kümmel und Knoblauch einreiben.',
        'Mit der Schwarte nach unten in etwas Wasser 20 Minuten im Ofen bei 180 °C garen.',
        'Wenden, Gemüse zugeben und mit Bier und Brühe 2 Stunden schmoren, dabei öfter übergießen.',
        'Zum Schluss bei 220 °C Grillfunktion die Kruste aufpoppen lassen.', 'Soße abseihen und abschmecken.'],
  ARRAY['Sonntagsessen', 'Bayern'], ARRAY['Bräter']);

SELECT seed.recipe('clara', 'Rote Grütze', 'Dessert', 6, 25,
  NULL, false, 12.2,
  ARRAY['500|g|gemischte rote Beeren', '250|ml|Kirschsaft', '80|g|Zucker', '3|EL|Speisestärke', '1|Packung|Vanillezucker'],
  ARRAY['Saft mit Zucker aufkochen.', 'Stärke mit wenig Wasser anrühren, einrühren und aufkochen lassen.',
        'Beeren unterheben und abkühlen lassen. Mit Vanillesoße servieren.'],
  ARRAY['Sommer'], ARRAY[]::text[]);

SELECT seed.recipe('anna', 'Fischbrötchen mit Bismarckhering', 'Snack', 2, 10,
  'Schnell gemacht wie am Hafen.', false, 13.0,
  ARRAY['2|Stk|Brötchen', '2|Stk|Bismarckheringe', '0.5|Stk|rote Zwiebel', '2|Stk|Gewürzgurken', '2|Scheibe|Tomate', '1|EL|Remoulade'],
  ARRAY['Brötchen aufschneiden und mit Remoulade bestreichen.', 'Mit Hering, Zwiebelringen, Gurke und Tomate belegen.'],
  ARRAY['schnell', 'Norddeutsch'], ARRAY[]::text[]);

SELECT seed.recipe('ben', 'Weißwurstfrühstück', 'Frühstück', 2, 20,
  'Weißwürste, süßer Senf und Brezn — vor dem Zwölf-Uhr-Läuten.', true, 14.6,
  ARRAY['4|Stk|Weißwürste', '2|Stk|Laugenbrezeln', '4|EL|süßer Senf', '1|Bund|Petersilie'],
  ARRAY['Wasser erhitzen, nicht kochen lassen.', 'Weißwürste 10 Minuten ziehen lassen.', 'Mit Senf und Brezn servieren.'],
  ARRAY['Bayern', 'Brotzeit'], ARRAY['Topf']);

SELECT seed.recipe('clara', 'Gazpacho', 'Suppe', 4, 20,
  'Kalte Tomatensuppe für heiße Tage.', true, 15.3,
  ARRAY['1|kg|reife Tomaten', '1|Stk|Salatgurke', '1|Stk|rote Paprika', '1|Stk|Knoblauchzehe', '50|ml|Olivenöl',
        '2|EL|Sherryessig', '1|Scheibe|Weißbrot vom Vortag', '|Prise|Salz'],
  ARRAY['Gemüse grob würfeln.', 'Mit Brot, Öl und Essig fein pürieren.', 'Mindestens 2 Stunden kalt stellen und abschmecken.'],
  ARRAY['vegan', 'Sommer', 'Spanien'], ARRAY['Standmixer']);

SELECT seed.recipe('anna', 'Zwetschgenkuchen vom Blech', 'Backen', 16, 75,
  'Hefeteig mit reichlich Zwetschgen und Streuseln.', true, 16.8,
  ARRAY['400|g|Mehl', '1|Packung|Trockenhefe', '200|ml|Milch', '60|g|Zucker', '60|g|Butter', '1|Stk|Ei',
        '2|kg|Zwetschgen', '1|TL|Zimt', '150|g|Streusel'],
  ARRAY['Hefeteig zubereiten und 45 Minuten gehen lassen.', 'Zwetschgen entsteinen und einschneiden.',
        'Teig auf dem Blech ausrollen, dicht mit Zwetschgen belegen.',
        'Streusel darüber geben und bei 200 °C 35 Minuten backen. Mit Zimtzucker bestreuen.'],
  ARRAY['Herbst', 'Blechkuchen'], ARRAY['Backblech', 'Nudelholz']);

SELECT seed.recipe('ben', 'Leberkäse mit Spiegelei und Bratkartoffeln', 'Hauptgericht', 2, 35,
  NULL, true, 18.0,
  ARRAY['2|Scheibe|Leberkäse', '2|Stk|Eier', '500|g|festkochende Kartoffeln, gekocht', '1|Stk|Zwiebel',
        '2|EL|Butterschmalz', '|Prise|Salz und Pfeffer'],
  ARRAY['Kartoffeln in Scheiben schneiden und im Butterschmalz knusprig braten, Zwiebel zugeben.',
        'Leberkäse von beiden Seiten anbraten.', 'Spiegeleier braten und alles zusammen servieren.'],
  ARRAY['deftig'], ARRAY['Pfanne']);

SELECT seed.recipe('clara', 'Bircher Müsli', 'Frühstück', 2, 10,
  'Über Nacht eingeweichte Haferflocken mit geriebenem Apfel.', true, 19.4,
  ARRAY['80|g|zarte Haferflocken', '150|ml|Milch', '150|g|Naturjoghurt', '1|Stk|Apfel', '1|EL|Zitronensaft',
        '1|EL|Honig', '2|EL|gehackte Haselnüsse', '100|g|Beeren'],
  ARRAY['Haferflocken mit Milch über Nacht einweichen.', 'Apfel reiben, mit Zitronensaft mischen.',
        'Joghurt, Apfel und Honig unterrühren, mit Nüssen und Beeren servieren.'],
  ARRAY['vegetarisch', 'gesund'], ARRAY['Reibe']);

SELECT seed.recipe('anna', 'Grüne Soße mit Eiern', 'Hauptgericht', 4, 30,
  'Die Frankfurter Spezialität mit sieben Kräutern.', true, 20.7,
  ARRAY['1|Packung|Kräuter für Grüne Soße (Borretsch, Kerbel, Kresse, Petersilie, Pimpinelle, Sauerampfer, Schnittlauch)',
        '250|g|Schmand', '250|g|Joghurt', '2|EL|Mayonnaise', '1|TL|Senf', '8|Stk|Eier', '800|g|Pellkartoffeln'],
  ARRAY['Kräuter waschen und sehr fein hacken.', 'Mit Schmand, Joghurt, Mayonnaise und Senf verrühren und 1 Stunde ziehen lassen.',
        'Eier hart kochen.', 'Mit Eiern und Pellkartoffeln servieren.'],
  ARRAY['Hessen', 'vegetarisch', 'Frühling'], ARRAY['Wiegemesser']);

SELECT seed.recipe('ben', 'Radler', 'Getränk', 1, 2,
  'Halb Helles, halb Zitronenlimonade.', false, 21.1,
  ARRAY['250|ml|Helles Bier', '250|ml|Zitronenlimonade'],
  ARRAY['Beides gut gekühlt in ein Glas geben.'],
  ARRAY['Sommer'], ARRAY['Maßkrug']);

SELECT seed.recipe('clara', 'Ofengemüse mit Feta', NULL, 3, 45,
  'Buntes Blechgemüse, das sich fast von selbst macht.', true, 22.9,
  ARRAY['2|Stk|Paprika', '1|Stk|Zucchini', '1|Stk|Süßkartoffel', '1|Stk|rote Zwiebel', '200|g|Feta',
        '4|EL|Olivenöl', '1|TL|Thymian', '1|TL|Rosmarin'],
  ARRAY['Gemüse in mundgerechte Stücke schneiden.', 'Mit Öl und Kräutern mischen und auf ein Blech geben.',
        'Bei 200 °C 30 Minuten rösten, Feta darüber bröseln und 5 Minuten weiterbacken.'],
  ARRAY['vegetarisch', 'einfach'], ARRAY['Backblech']);

SELECT seed.recipe('anna', 'Pannfisch mit Senfsoße', 'Hauptgericht', 4, 40,
  'Hamburger Resteessen aus Fisch und Bratkartoffeln.', true, 24.2,
  ARRAY['600|g|Seelachsfilet', '800|g|Kartoffeln, gekocht', '2|Stk|Zwiebeln', '2|EL|Butter', '200|ml|Sahne',
        '2|EL|mittelscharfer Senf', '1|EL|körniger Senf', '1|Bund|Dill'],
  ARRAY['Kartoffeln in Scheiben braten.', 'Fisch in Stücke schneiden, salzen und in Butter braten.',
        'Für die Soße Sahne mit beiden Senfsorten aufkochen.', 'Alles mit Dill anrichten.'],
  ARRAY['Fisch', 'Hamburg'], ARRAY['Pfanne', 'Topf']);

SELECT seed.recipe('ben', 'Brezenknödel mit Schwammerlsoße', 'Hauptgericht', 4, 60,
  'Knödel aus altbackenen Brezn in cremiger Pilzrahmsoße.', true, 25.5,
  ARRAY['6|Stk|Laugenbrezeln vom Vortag', '250|ml|Milch', '3|Stk|Eier', '1|Bund|Petersilie', '500|g|gemischte Pilze',
        '1|Stk|Schalotte', '200|ml|Sahne', '1|EL|Butter'],
  ARRAY['Brezn würfeln, mit warmer Milch übergießen und 20 Minuten ziehen lassen.',
        'Eier und Petersilie unterkneten, Knödel formen und 20 Minuten in Salzwasser sieden.',
        'Pilze mit Schalotte in Butter anbraten, mit Sahne ablöschen und einkochen.'],
  ARRAY['vegetarisch', 'Bayern', 'Herbst'], ARRAY['großer Topf', 'Pfanne']);

SELECT seed.recipe('clara', 'Shakshuka', 'Frühstück', 2, 25,
  'Eier in würziger Tomaten-Paprika-Soße.', true, 27.0,
  ARRAY['1|Dose|stückige Tomaten', '1|Stk|rote Paprika', '1|Stk|Zwiebel', '2|Stk|Knoblauchzehen', '4|Stk|Eier',
        '1|TL|Kreuzkümmel', '1|TL|Paprikapulver', '0.5|Bund|Koriander'],
  ARRAY['Zwiebel, Paprika und Knoblauch anbraten.', 'Gewürze und Tomaten zugeben und 10 Minuten köcheln.',
        'Mulden formen, Eier hineinschlagen und zugedeckt stocken lassen.', 'Mit Koriander bestreuen.'],
  ARRAY['vegetarisch', 'orientalisch'], ARRAY['Pfanne mit Deckel']);

SELECT seed.recipe('anna', 'Birnen, Bohnen und Speck', 'Hauptgericht', 4, 70,
  'Norddeutscher Eintopf, süß und salzig zugleich.', false, 28.8,
  ARRAY['500|g|durchwachsener Speck', '750|g|grüne Bohnen', '4|Stk|kleine Kochbirnen', '500|g|Kartoffeln',
        '1|Bund|Bohnenkraut', '500|ml|Wasser'],
  ARRAY['Speck 30 Minuten in Wasser garen.', 'Bohnen, Kartoffeln und Bohnenkraut zugeben.',
        'Birnen obenauf legen und 20 Minuten mitgaren.'],
  ARRAY['Norddeutsch', 'Eintopf'], ARRAY['großer Topf']);

SELECT seed.recipe('ben', 'Kaiserschmarrn', 'Dessert', 2, 25,
  'Fluffig, karamellisiert und mit Puderzucker.', true, 30.1,
  ARRAY['4|Stk|Eier', '250|ml|Milch', '150|g|Mehl', '2|EL|Zucker', '1|Prise|Salz', '40|g|Rosinen',
        '2|EL|Butter', '2|EL|Puderzucker', '200|g|Apfelmus'],
  ARRAY['Eier trennen, Eiweiß steif schlagen.', 'Eigelb, Milch, Mehl, Zucker und Salz verrühren, Eischnee unterheben.',
        'Teig in Butter anbacken, wenden und mit zwei Gabeln zerreißen.',
        'Rosinen und Zucker zugeben und karamellisieren. Mit Puderzucker und Apfelmus servieren.'],
  ARRAY['Österreich', 'süß'], ARRAY['Pfanne', 'Schneebesen']);

SELECT seed.recipe('clara', 'Hummus', 'Vorspeise', 6, 15,
  'Cremiges Kichererbsenpüree mit Tahin.', true, 31.6,
  ARRAY['2|Dose|Kichererbsen', '4|EL|Tahin', '1|Stk|Zitrone', '1|Stk|Knoblauchzehe', '4|EL|Olivenöl',
        '0.5|TL|Kreuzkümmel', '1|Prise|Salz', '4|EL|Eiswasser'],
  ARRAY['Kichererbsen abgießen und abspülen.', 'Mit allen Zutaten sehr fein pürieren.', 'Mit Olivenöl und Paprika anrichten.'],
  ARRAY['vegan', 'schnell'], ARRAY['Pürierstab']);

SELECT seed.recipe('anna', 'Heißer Apfelpunsch', 'Getränk', 6, 15,
  'Alkoholfreier Punsch für den Winter.', true, 33.3,
  ARRAY['1|l|naturtrüber Apfelsaft', '500|ml|Früchtetee', '1|Stk|Orange', '2|Stk|Zimtstangen', '3|Stk|Nelken', '2|EL|Honig'],
  ARRAY['Saft und Tee mit den Gewürzen erhitzen, nicht kochen.', 'Orange in Scheiben zugeben und 10 Minuten ziehen lassen.',
        'Mit Honig süßen.'],
  ARRAY['Winter', 'alkoholfrei'], ARRAY['Topf']);

SELECT seed.recipe('ben', 'Fleischpflanzerl', 'Hauptgericht', 4, 35,
  'Bayerische Frikadellen mit Senf und Kartoffelsalat.', true, 35.0,
  ARRAY['500|g|gemischtes Hackfleisch', '1|Stk|Brötchen vom Vortag', '1|Stk|Zwiebel', '1|Stk|Ei', '1|TL|Majoran',
        '1|EL|Senf', '1|Bund|Petersilie', '3|EL|Butterschmalz'],
  ARRAY['Brötchen einweichen und ausdrücken.', 'Mit Hackfleisch, Zwiebel, Ei und Gewürzen verkneten.',
        'Flache Pflanzerl formen und von jeder Seite 5 Minuten braten.'],
  ARRAY['Bayern', 'Hausmannskost'], ARRAY['Pfanne']);

SELECT seed.recipe('clara', 'Quarkbällchen', 'Backen', 20, 40,
  NULL, true, 37.2,
  ARRAY['250|g|Magerquark', '2|Stk|Eier', '80|g|Zucker', '1|Packung|Vanillezucker', '250|g|Mehl',
        '1|Packung|Backpulver', '1|l|Frittierfett', '100|g|Zucker zum Wälzen'],
  ARRAY['Quark, Eier und Zucker verrühren.', 'Mehl und Backpulver unterrühren.',
        'Mit zwei Teelöffeln Bällchen abstechen und bei 170 °C goldbraun frittieren.', 'In Zucker wälzen.'],
  ARRAY['Gebäck', 'Kinder'], ARRAY['Fritteuse']);

SELECT seed.recipe('anna', 'Krabbensalat auf Schwarzbrot', 'Vorspeise', 4, 15,
  'Nordseekrabben in leichtem Dressing.', false, 39.9,
  ARRAY['200|g|Nordseekrabben', '2|EL|Mayonnaise', '2|EL|Joghurt', '1|EL|Zitronensaft', '0.5|Bund|Dill', '4|Scheibe|Schwarzbrot'],
  ARRAY['Mayonnaise, Joghurt, Zitronensaft und Dill verrühren.', 'Krabben unterheben.', 'Auf Schwarzbrot anrichten.'],
  ARRAY['Fisch', 'Norddeutsch'], ARRAY[]::text[]);

SELECT seed.recipe('ben', 'Bayerischer Kartoffelsalat', 'Salat', 6, 40,
  'Mit Brühe angemacht, ganz ohne Mayonnaise.', true, 41.4,
  ARRAY['1.5|kg|festkochende Kartoffeln', '1|Stk|Zwiebel', '250|ml|Fleischbrühe', '4|EL|Weißweinessig',
        '5|EL|Sonnenblumenöl', '1|TL|Senf', '1|Prise|Zucker', '1|Bund|Schnittlauch'],
  ARRAY['Kartoffeln kochen, pellen und noch warm in Scheiben schneiden.', 'Zwiebel in der Brühe aufkochen, Essig, Senf und Zucker zugeben.',
        'Über die Kartoffeln gießen und ziehen lassen.', 'Öl und Schnittlauch unterheben.'],
  ARRAY['Bayern', 'vegan'], ARRAY['Topf']);

SELECT seed.recipe('clara', 'Kürbissuppe mit Ingwer', 'Suppe', 4, 40,
  'Hokkaido, Kokosmilch und ein Hauch Ingwer.', true, 44.0,
  ARRAY['1|kg|Hokkaidokürbis', '1|Stk|Zwiebel', '20|g|Ingwer', '800|ml|Gemüsebrühe', '400|ml|Kokosmilch',
        '2|EL|Kürbiskerne', '1|EL|Kürbiskernöl'],
  ARRAY['Kürbis entkernen und würfeln, Zwiebel und Ingwer hacken.', 'Alles andünsten und mit Brühe 20 Minuten garen.',
        'Kokosmilch zugeben, pürieren und mit Kernen und Öl servieren.'],
  ARRAY['vegan', 'Herbst'], ARRAY['Pürierstab', 'großer Topf']);

SELECT seed.recipe('anna', 'Rhabarberkompott', NULL, 4, 20,
  NULL, false, 46.5,
  ARRAY['500|g|Rhabarber', '80|g|Zucker', '1|Packung|Vanillezucker', '100|ml|Wasser'],
  ARRAY['Rhabarber schälen und in Stücke schneiden.', 'Mit Zucker und Wasser 8 Minuten sanft köcheln.'],
  ARRAY['Frühling'], ARRAY[]::text[]);

SELECT seed.recipe('ben', 'Kaspressknödelsuppe', 'Suppe', 4, 45,
  'Tiroler Käseknödel in kräftiger Rinderbrühe.', true, 49.2,
  ARRAY['250|g|Knödelbrot', '150|g|Bergkäse', '2|Stk|Eier', '125|ml|Milch', '1|Stk|Zwiebel', '1|l|Rinderbrühe',
        '1|Bund|Schnittlauch', '2|EL|Butterschmalz'],
  ARRAY['Knödelbrot mit Käse, Eiern, Milch und gedünsteter Zwiebel vermengen.', 'Flache Laibchen formen und goldbraun braten.',
        'In heißer Brühe mit Schnittlauch servieren.'],
  ARRAY['Tirol', 'vegetarisch'], ARRAY['Pfanne', 'Topf']);

SELECT seed.recipe('clara', 'Smoothie Bowl mit Beeren', 'Frühstück', 1, 10,
  'Dick, cremig und bunt belegt.', true, 52.0,
  ARRAY['1|Stk|gefrorene Banane', '150|g|TK-Beeren', '100|ml|Haferdrink', '2|EL|Granola', '1|TL|Chiasamen', '1|EL|Kokosraspeln'],
  ARRAY['Banane, Beeren und Haferdrink zu einer dicken Creme mixen.', 'In eine Schale füllen und mit Granola, Chia und Kokos belegen.'],
  ARRAY['vegan', 'schnell'], ARRAY['Standmixer']);

SELECT seed.recipe('anna', 'Rotkohl nach Omas Art', 'Hauptgericht', 6, NULL,
  'Mit Apfel, Nelken und einem Schuss Rotwein.', true, 55.5,
  ARRAY['1|kg|Rotkohl', '2|Stk|Äpfel', '1|Stk|Zwiebel', '2|EL|Schmalz', '3|Stk|Nelken', '2|Stk|Lorbeerblätter',
        '100|ml|Rotwein', '3|EL|Rotweinessig', '2|EL|Johannisbeergelee'],
  ARRAY['Rotkohl fein hobeln.', 'Zwiebel und Äpfel im Schmalz andünsten, Kohl zugeben.',
        'Mit Wein, Essig und Gewürzen 1 Stunde schmoren.', 'Mit Gelee abschmecken.'],
  ARRAY['Winter', 'Beilage'], ARRAY['Gemüsehobel', 'Bräter']);

SELECT seed.recipe('ben', 'Dampfnudeln mit Vanillesoße', 'Dessert', 6, 90,
  'Oben weich, unten mit salziger Kruste.', true, 58.0,
  ARRAY['500|g|Mehl', '1|Packung|Trockenhefe', '250|ml|Milch', '50|g|Zucker', '50|g|Butter', '1|Stk|Ei',
        '1|Prise|Salz', '500|ml|Vanillesoße'],
  ARRAY['Hefeteig kneten und 1 Stunde gehen lassen.', '12 Kugeln formen und nochmals 20 Minuten gehen lassen.',
        'In einem Topf mit Milch, Butter und Salz zugedeckt 25 Minuten garen, Deckel nicht öffnen.',
        'Mit Vanillesoße servieren.'],
  ARRAY['Pfalz', 'süß'], ARRAY['Topf mit Glasdeckel']);

SELECT seed.recipe('clara', 'Bruschetta', 'Vorspeise', 4, 15,
  'Geröstetes Brot mit Tomaten, Basilikum und Knoblauch.', true, 61.3,
  ARRAY['1|Stk|Ciabatta', '400|g|Kirschtomaten', '1|Bund|Basilikum', '2|Stk|Knoblauchzehen', '3|EL|Olivenöl', '1|Prise|Meersalz'],
  ARRAY['Brot in Scheiben schneiden und rösten.', 'Mit Knoblauch einreiben.',
        'Tomaten würfeln, mit Basilikum, Öl und Salz mischen und auf das Brot geben.'],
  ARRAY['vegan', 'Italien'], ARRAY['Grillpfanne']);

SELECT seed.recipe('anna', 'Eierlikör', 'Getränk', 10, 20,
  'Selbstgemacht für Ostern und zum Verschenken.', false, 64.0,
  ARRAY['6|Stk|Eigelb', '200|g|Puderzucker', '1|Stk|Vanilleschote', '250|ml|Sahne', '250|ml|weißer Rum'],
  ARRAY['Eigelb mit Puderzucker und Vanillemark cremig schlagen.', 'Sahne unterrühren und über dem Wasserbad auf 70 °C erhitzen.',
        'Rum einrühren, in Flaschen füllen und kühl lagern.'],
  ARRAY['Ostern', 'Geschenk'], ARRAY['Schneebesen', 'Flaschen']);

SELECT seed.recipe('ben', 'Zwiebelkuchen', 'Backen', 12, 100,
  'Mit Speck und Kümmel, dazu Federweißer.', true, 67.7,
  ARRAY['300|g|Mehl', '0.5|Packung|Trockenhefe', '150|ml|Milch', '1|kg|Zwiebeln', '150|g|Speckwürfel',
        '200|g|Schmand', '3|Stk|Eier', '1|TL|Kümmel'],
  ARRAY['Hefeteig zubereiten und auf ein Blech ausrollen.', 'Zwiebeln in Ringen mit Speck weich dünsten.',
        'Schmand, Eier und Kümmel verrühren, mit den Zwiebeln mischen und auf den Teig geben.',
        'Bei 200 °C 35 Minuten backen.'],
  ARRAY['Herbst'], ARRAY['Backblech']);

SELECT seed.recipe('clara', 'Tabouleh', 'Salat', 4, 25,
  'Viel Petersilie, wenig Bulgur — wie im Libanon.', true, 70.0,
  ARRAY['50|g|feiner Bulgur', '3|Bund|glatte Petersilie', '1|Bund|Minze', '4|Stk|Tomaten', '4|Stk|Frühlingszwiebeln',
        '2|Stk|Zitronen', '5|EL|Olivenöl'],
  ARRAY['Bulgur mit Zitronensaft einweichen.', 'Kräuter sehr fein hacken, Tomaten und Zwiebeln würfeln.',
        'Alles mit Öl mischen und abschmecken.'],
  ARRAY['vegan', 'orientalisch'], ARRAY['Wiegemesser']);

SELECT seed.recipe('anna', 'Schnelle Tomatensoße', NULL, 4, NULL,
  NULL, false, 74.4,
  ARRAY['2|Dose|geschälte Tomaten', '1|Stk|Zwiebel', '2|Stk|Knoblauchzehen', '3|EL|Olivenöl', '1|Prise|Zucker', '|Bund|Basilikum'],
  ARRAY['Zwiebel und Knoblauch in Öl andünsten.', 'Tomaten zugeben und 20 Minuten einkochen.', 'Mit Zucker, Salz und Basilikum abschmecken.'],
  ARRAY['Grundrezept'], ARRAY['Topf']);

SELECT seed.recipe('ben', 'Brezn selbst gemacht', 'Backen', 8, 120,
  'Laugenbrezn mit grobem Salz.', true, 78.1,
  ARRAY['500|g|Weizenmehl Type 550', '20|g|frische Hefe', '300|ml|Wasser', '40|g|Butter', '10|g|Salz',
        '1|l|Wasser für die Lauge', '40|g|Natron', '2|EL|Brezensalz'],
  ARRAY['Teig kneten und 1 Stunde gehen lassen.', 'Stränge rollen und zu Brezn schlingen, 30 Minuten kühl stellen.',
        'In heißer Natronlauge 30 Sekunden baden, einschneiden und salzen.', 'Bei 220 °C 18 Minuten backen.'],
  ARRAY['Bayern', 'Gebäck'], ARRAY['Backblech', 'Schaumlöffel']);

SELECT seed.recipe('clara', 'Zitronen-Ingwer-Limonade', 'Getränk', 4, 10,
  'Erfrischend und nur leicht gesüßt.', true, 82.0,
  ARRAY['3|Stk|Bio-Zitronen', '30|g|Ingwer', '3|EL|Agavendicksaft', '1|l|Sprudelwasser', '1|Becher|Eiswürfel', '0.5|Bund|Minze'],
  ARRAY['Zitronen auspressen, Ingwer reiben.', 'Mit Agavendicksaft verrühren.', 'Mit Sprudel und Eis auffüllen, Minze dazugeben.'],
  ARRAY['vegan', 'Sommer', 'alkoholfrei'], ARRAY['Karaffe', 'Zitronenpresse']);

SELECT seed.recipe('anna', 'Matjes nach Hausfrauenart', 'Hauptgericht', 4, 20,
  'Matjesfilets in Sahnesoße mit Apfel und Zwiebel.', true, 88.6,
  ARRAY['8|Stk|Matjesfilets', '1|Stk|Apfel', '1|Stk|rote Zwiebel', '2|Stk|Gewürzgurken', '200|g|saure Sahne',
        '150|g|Joghurt', '1|Becher|Schmand', '800|g|Pellkartoffeln'],
  ARRAY['Apfel, Zwiebel und Gurken in feine Streifen schneiden.', 'Mit saurer Sahne, Joghurt und Schmand verrühren.',
        'Matjes einlegen, 2 Stunden ziehen lassen und mit Pellkartoffeln servieren.'],
  ARRAY['Fisch', 'Norddeutsch'], ARRAY['Schüssel']);

DROP SCHEMA seed CASCADE;
