-- The three remote functions. Each runs with its owner's rights, checks the
-- caller itself, and is atomic: it runs inside the request's transaction,
-- so an error anywhere undoes everything it did.

-- Inserts the four related lists of a recipe from their JSON arrays.
CREATE OR REPLACE FUNCTION public.insert_recipe_related(
  p_recipe_id uuid, p_ingredients jsonb, p_steps jsonb, p_tags jsonb, p_utensils jsonb)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
BEGIN
  IF jsonb_typeof(coalesce(p_ingredients, '[]')) <> 'array'
     OR jsonb_typeof(coalesce(p_steps, '[]')) <> 'array'
     OR jsonb_typeof(coalesce(p_tags, '[]')) <> 'array'
     OR jsonb_typeof(coalesce(p_utensils, '[]')) <> 'array' THEN
    RAISE EXCEPTION 'ingredients, steps, tags and utensils must be JSON arrays'
      USING ERRCODE = '22023';
  END IF;

  INSERT INTO public.ingredients (recipe_id, name, amount, unit, sort_order)
  SELECT p_recipe_id, e ->> 'name', (e ->> 'amount')::numeric, nullif(e ->> 'unit', ''),
         coalesce((e ->> 'sort_order')::integer, (o - 1)::integer)
  FROM jsonb_array_elements(coalesce(p_ingredients, '[]')) WITH ORDINALITY AS t(e, o);

  INSERT INTO public.steps (recipe_id, instruction, sort_order)
  SELECT p_recipe_id, e ->> 'instruction', coalesce((e ->> 'sort_order')::integer, (o - 1)::integer)
  FROM jsonb_array_elements(coalesce(p_steps, '[]')) WITH ORDINALITY AS t(e, o);

  INSERT INTO public.recipe_tags (recipe_id, tag)
  SELECT p_recipe_id, e ->> 'tag'
  FROM jsonb_array_elements(coalesce(p_tags, '[]')) AS t(e);

  INSERT INTO public.recipe_utensils (recipe_id, name)
  SELECT p_recipe_id, e ->> 'name'
  FROM jsonb_array_elements(coalesce(p_utensils, '[]')) AS t(e);
END
$$;
REVOKE ALL ON FUNCTION public.insert_recipe_related(uuid, jsonb, jsonb, jsonb, jsonb) FROM PUBLIC;

-- Creates a recipe of the caller with its related rows; answers its id.
CREATE OR REPLACE FUNCTION public.create_recipe_with_related(
  p_title              text,
  p_servings           integer,
  p_ingredients        jsonb   DEFAULT '[]',
  p_steps              jsonb   DEFAULT '[]',
  p_tags               jsonb   DEFAULT '[]',
  p_utensils           jsonb   DEFAULT '[]',
  p_description        text    DEFAULT NULL,
  p_image_path         text    DEFAULT NULL,
  p_prep_time_minutes  integer DEFAULT NULL,
  p_category_id        uuid    DEFAULT NULL)
RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_author uuid := auth.uid();
  v_id uuid;
BEGIN
  IF v_author IS NULL THEN
    RAISE EXCEPTION 'permission denied for function create_recipe_with_related'
      USING ERRCODE = '42501';
  END IF;

  INSERT INTO public.recipes (title, description, image_path, prep_time_minutes, servings,
                              category_id, author_id)
  VALUES (p_title, nullif(p_description, ''), p_image_path, p_prep_time_minutes, p_servings,
          p_category_id, v_author)
  RETURNING id INTO v_id;

  PERFORM public.insert_recipe_related(v_id, p_ingredients, p_steps, p_tags, p_utensils);
  RETURN v_id;
END
$$;

-- Replaces the four related lists of one of the caller's recipes.
CREATE OR REPLACE FUNCTION public.update_recipe_related(
  p_recipe_id    uuid,
  p_ingredients  jsonb DEFAULT '[]',
  p_steps        jsonb DEFAULT '[]',
  p_tags         jsonb DEFAULT '[]',
  p_utensils     jsonb DEFAULT '[]')
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_caller uuid := auth.uid();
BEGIN
  IF v_caller IS NULL THEN
    RAISE EXCEPTION 'permission denied for function update_recipe_related'
      USING ERRCODE = '42501';
  END IF;
  -- Lock the recipe row so that two replacements of one recipe queue up.
  PERFORM 1 FROM public.recipes WHERE id = p_recipe_id AND author_id = v_caller FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Recipe not found or not owned by the caller'
      USING ERRCODE = '42501';
  END IF;

  DELETE FROM public.ingredients WHERE recipe_id = p_recipe_id;
  DELETE FROM public.steps WHERE recipe_id = p_recipe_id;
  DELETE FROM public.recipe_tags WHERE recipe_id = p_recipe_id;
  DELETE FROM public.recipe_utensils WHERE recipe_id = p_recipe_id;
  PERFORM public.insert_recipe_related(p_recipe_id, p_ingredients, p_steps, p_tags, p_utensils);
END
$$;

-- Removes the caller's account: auth user (with sessions and refresh
-- tokens), profile, favourites and avatar objects. Recipes and comments
-- stay; their author becomes null.
CREATE OR REPLACE FUNCTION public.delete_account()
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = '' AS $$
DECLARE
  v_caller uuid := auth.uid();
BEGIN
  IF v_caller IS NULL THEN
    RAISE EXCEPTION 'permission denied for function delete_account'
      USING ERRCODE = '42501';
  END IF;
  DELETE FROM storage.objects
   WHERE bucket_id = 'avatars'
     AND (owner = v_caller OR (storage.foldername(name))[1] = v_caller::text);
  DELETE FROM public.favorites WHERE user_id = v_caller;
  DELETE FROM public.profiles WHERE id = v_caller;
  DELETE FROM auth.users WHERE id = v_caller;
END
$$;

REVOKE ALL ON FUNCTION public.create_recipe_with_related(text, integer, jsonb, jsonb, jsonb, jsonb, text, text, integer, uuid) FROM PUBLIC;
REVOKE ALL ON FUNCTION public.update_recipe_related(uuid, jsonb, jsonb, jsonb, jsonb) FROM PUBLIC;
REVOKE ALL ON FUNCTION public.delete_account() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.create_recipe_with_related(text, integer, jsonb, jsonb, jsonb, jsonb, text, text, integer, uuid) TO authenticated;
GRANT EXECUTE ON FUNCTION public.update_recipe_related(uuid, jsonb, jsonb, jsonb, jsonb) TO authenticated;
GRANT EXECUTE ON FUNCTION public.delete_account() TO authenticated;
