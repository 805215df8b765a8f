-- Storage rows of the seeded pictures. start.sh renders the bytes with the
-- devstack art tool into the data folder after this file ran.
INSERT INTO storage.objects (bucket_id, name, owner, metadata)
SELECT 'recipe-images', r.image_path, r.author_id,
       jsonb_build_object('mimetype', 'image/jpeg', 'cacheControl', 'max-age=3600')
FROM public.recipes r WHERE r.image_path IS NOT NULL;

INSERT INTO storage.objects (bucket_id, name, owner, metadata)
SELECT 'avatars', p.avatar_path, p.id,
       jsonb_build_object('mimetype', 'image/png', 'cacheControl', 'max-age=3600')
FROM public.profiles p WHERE p.avatar_path IS NOT NULL;
