-- Row-level security: who may read and write which rows. The matrix is
-- written down in devstack/README.md.

ALTER TABLE public.norbold_families ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.categories       ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.invitation_codes ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.profiles         ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.recipes          ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.ingredients      ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.steps            ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.recipe_tags      ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.recipe_utensils  ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.favorites        ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.comments         ENABLE ROW LEVEL SECURITY;

-- Table privileges: everybody may try to read, members may try to write;
-- the policies below decide which rows. Guests see only the public columns
-- of profiles.
GRANT SELECT ON public.norbold_families, public.categories, public.invitation_codes,
  public.recipes, public.ingredients, public.steps, public.recipe_tags,
  public.recipe_utensils, public.favorites, public.comments,
  public.recipe_favorite_counts TO anon, authenticated;
GRANT SELECT (id, display_name, avatar_path) ON public.profiles TO anon;
GRANT SELECT ON public.profiles TO authenticated;
GRANT INSERT, UPDATE, DELETE ON public.norbold_families, public.categories,
  public.invitation_codes, public.profiles, public.recipes, public.ingredients,
  public.steps, public.recipe_tags, public.recipe_utensils, public.favorites,
  public.comments TO authenticated;

-- Reference data: readable by everybody.
CREATE POLICY "chapters are public" ON public.norbold_families
  FOR SELECT TO anon, authenticated USING (true);
CREATE POLICY "categories are public" ON public.categories
  FOR SELECT TO anon, authenticated USING (true);

-- Invitation codes: only active ones are visible. The gateway additionally
-- answers guests only for a lookup by exact code, and rate-limits lookups.
CREATE POLICY "active invitation codes can be looked up" ON public.invitation_codes
  FOR SELECT TO anon, authenticated USING (is_active);

-- Profiles: names and avatars are public; a member creates and edits only
-- their own.
CREATE POLICY "profiles are public" ON public.profiles
  FOR SELECT TO anon, authenticated USING (true);
CREATE POLICY "members create their own profile" ON public.profiles
  FOR INSERT TO authenticated WITH CHECK (id = auth.uid());
CREATE POLICY "members edit their own profile" ON public.profiles
  FOR UPDATE TO authenticated USING (id = auth.uid()) WITH CHECK (id = auth.uid());

-- Recipes and their related rows: public to read. Recipes are created and
-- their related rows replaced only through the remote functions; a member
-- edits and deletes only their own recipes.
CREATE POLICY "recipes are public" ON public.recipes
  FOR SELECT TO anon, authenticated USING (true);
CREATE POLICY "authors edit their recipes" ON public.recipes
  FOR UPDATE TO authenticated USING (author_id = auth.uid()) WITH CHECK (author_id = auth.uid());
CREATE POLICY "authors delete their recipes" ON public.recipes
  FOR DELETE TO authenticated USING (author_id = auth.uid());

CREATE POLICY "ingredients are public" ON public.ingredients
  FOR SELECT TO anon, authenticated USING (true);
CREATE POLICY "steps are public" ON public.steps
  FOR SELECT TO anon, authenticated USING (true);
CREATE POLICY "tags are public" ON public.recipe_tags
  FOR SELECT TO anon, authenticated USING (true);
CREATE POLICY "utensils are public" ON public.recipe_utensils
  FOR SELECT TO anon, authenticated USING (true);

-- Favourites: private to their member. Counts come from
-- recipe_favorite_counts.
CREATE POLICY "members read their favourites" ON public.favorites
  FOR SELECT TO authenticated USING (user_id = auth.uid());
CREATE POLICY "members add their favourites" ON public.favorites
  FOR INSERT TO authenticated WITH CHECK (user_id = auth.uid());
CREATE POLICY "members remove their favourites" ON public.favorites
  FOR DELETE TO authenticated USING (user_id = auth.uid());

-- Comments: members read all, write and delete their own.
CREATE POLICY "members read comments" ON public.comments
  FOR SELECT TO authenticated USING (true);
CREATE POLICY "members write their comments" ON public.comments
  FOR INSERT TO authenticated WITH CHECK (author_id = auth.uid());
CREATE POLICY "members delete their comments" ON public.comments
  FOR DELETE TO authenticated USING (author_id = auth.uid());
