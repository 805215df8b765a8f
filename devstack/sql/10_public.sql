-- The community's tables. Written for a hosted project as well: it needs
-- only the auth schema (auth.users, auth.uid()) that such a project has.

CREATE TABLE public.norbold_families (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  name        text NOT NULL UNIQUE,
  created_at  timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.categories (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  name        text NOT NULL UNIQUE,
  sort_order  integer NOT NULL DEFAULT 0,
  created_at  timestamptz NOT NULL DEFAULT now()
);

-- A code is deliberately not unique: the same code may be stored twice.
CREATE TABLE public.invitation_codes (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  code        text NOT NULL,
  is_active   boolean NOT NULL DEFAULT true,
  created_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX invitation_codes_code_idx ON public.invitation_codes (code);

CREATE TABLE public.profiles (
  id                 uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  display_name       text NOT NULL CHECK (length(btrim(display_name)) > 0),
  avatar_path        text,
  norbold_family_id  uuid REFERENCES public.norbold_families (id) ON DELETE SET NULL,
  created_at         timestamptz NOT NULL DEFAULT now(),
  updated_at         timestamptz NOT NULL DEFAULT now()
);

-- When an account is deleted its recipes stay; their author becomes null.
CREATE TABLE public.recipes (
  id                 uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  title              text NOT NULL CHECK (length(btrim(title)) > 0),
  description        text,
  image_path         text,
  prep_time_minutes  integer CHECK (prep_time_minutes >= 0),
  servings           integer NOT NULL DEFAULT 4 CHECK (servings >= 1),
  category_id        uuid REFERENCES public.categories (id) ON DELETE SET NULL,
  author_id          uuid REFERENCES public.profiles (id) ON DELETE SET NULL,
  created_at         timestamptz NOT NULL DEFAULT now(),
  updated_at         timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX recipes_created_at_idx ON public.recipes (created_at DESC);
CREATE INDEX recipes_author_id_idx ON public.recipes (author_id);
CREATE INDEX recipes_category_id_idx ON public.recipes (category_id);

CREATE TABLE public.ingredients (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  recipe_id   uuid NOT NULL REFERENCES public.recipes (id) ON DELETE CASCADE,
  name        text NOT NULL,
  amount      numeric,
  unit        text,
  sort_order  integer NOT NULL DEFAULT 0,
  created_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ingredients_recipe_id_idx ON public.ingredients (recipe_id, sort_order);

CREATE TABLE public.steps (
  id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  recipe_id    uuid NOT NULL REFERENCES public.recipes (id) ON DELETE CASCADE,
  instruction  text NOT NULL,
  sort_order   integer NOT NULL DEFAULT 0,
  created_at   timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX steps_recipe_id_idx ON public.steps (recipe_id, sort_order);

CREATE TABLE public.recipe_tags (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  recipe_id   uuid NOT NULL REFERENCES public.recipes (id) ON DELETE CASCADE,
  tag         text NOT NULL,
  created_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX recipe_tags_recipe_id_idx ON public.recipe_tags (recipe_id);

CREATE TABLE public.recipe_utensils (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  recipe_id   uuid NOT NULL REFERENCES public.recipes (id) ON DELETE CASCADE,
  name        text NOT NULL,
  created_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX recipe_utensils_recipe_id_idx ON public.recipe_utensils (recipe_id);

CREATE TABLE public.favorites (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id     uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  recipe_id   uuid NOT NULL REFERENCES public.recipes (id) ON DELETE CASCADE,
  created_at  timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT favorites_user_recipe_key UNIQUE (user_id, recipe_id)
);
CREATE INDEX favorites_recipe_id_idx ON public.favorites (recipe_id);

CREATE TABLE public.comments (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  recipe_id   uuid NOT NULL REFERENCES public.recipes (id) ON DELETE CASCADE,
  author_id   uuid CONSTRAINT comments_author_profile_fk REFERENCES public.profiles (id) ON DELETE SET NULL,
  content     text NOT NULL CHECK (length(btrim(content)) > 0 AND length(content) <= 5000),
  created_at  timestamptz NOT NULL DEFAULT now(),
  updated_at  timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX comments_recipe_id_idx ON public.comments (recipe_id, created_at);

-- How many members have a recipe among their favourites. The view runs
-- with its owner's rights, so everybody sees the counts while the
-- favourites themselves (who marked what) stay private. recipe_id is not
-- unique in favorites, so the relationship from recipes is to-many.
CREATE VIEW public.recipe_favorite_counts AS
  SELECT f.recipe_id, count(*)::integer AS count
  FROM public.favorites f
  GROUP BY f.recipe_id;
