-- The two picture buckets and who may write into them. Both are public:
-- anybody who knows an object's path reads it by its public address. A
-- member writes, replaces and deletes only objects under the folder named
-- by their own id.
INSERT INTO storage.buckets (id, name, public)
VALUES ('avatars', 'avatars', true), ('recipe-images', 'recipe-images', true)
ON CONFLICT (id) DO NOTHING;

CREATE POLICY "members see their own pictures" ON storage.objects
  FOR SELECT TO authenticated
  USING (bucket_id IN ('avatars', 'recipe-images')
         AND (storage.foldername(name))[1] = auth.uid()::text);

CREATE POLICY "members upload into their own folder" ON storage.objects
  FOR INSERT TO authenticated
  WITH CHECK (bucket_id IN ('avatars', 'recipe-images')
              AND (storage.foldername(name))[1] = auth.uid()::text);

CREATE POLICY "members replace their own pictures" ON storage.objects
  FOR UPDATE TO authenticated
  USING (bucket_id IN ('avatars', 'recipe-images')
         AND (storage.foldername(name))[1] = auth.uid()::text)
  WITH CHECK (bucket_id IN ('avatars', 'recipe-images')
              AND (storage.foldername(name))[1] = auth.uid()::text);

CREATE POLICY "members delete their own pictures" ON storage.objects
  FOR DELETE TO authenticated
  USING (bucket_id IN ('avatars', 'recipe-images')
         AND (storage.foldername(name))[1] = auth.uid()::text);
