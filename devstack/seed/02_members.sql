-- Four demo members. The password comes from the psql variable
-- demo_password (start.sh passes the setting LF_DEVSTACK_DEMO_PASSWORD).
-- David has no profile row, only a display name in his metadata: the client
-- creates his profile on his first sign-in.
INSERT INTO auth.users (id, email, encrypted_password, raw_user_meta_data, email_confirmed_at, created_at, updated_at)
SELECT u.id::uuid, u.email, extensions.crypt(:'demo_password', extensions.gen_salt('bf', 6)),
       jsonb_build_object('display_name', u.name,
                          'norbold_family_id', (SELECT id FROM public.norbold_families WHERE name = u.chapter)),
       now() - interval '120 days', now() - interval '120 days', now() - interval '120 days'
FROM (VALUES
  ('a11ce000-0000-4000-8000-000000000001', 'anna@loeffelstern.test',  'Anna Berger',    'Hamburger Hafenküche'),
  ('b0b00000-0000-4000-8000-000000000002', 'ben@loeffelstern.test',   'Ben Krüger',     'Münchner Brotzeit'),
  ('c1a4a000-0000-4000-8000-000000000003', 'clara@loeffelstern.test', 'Clara Hoffmann', NULL),
  ('d0d00000-0000-4000-8000-000000000004', 'david@loeffelstern.test', 'David Neumann',  'Kölner Veedelsküche')
) AS u(id, email, name, chapter);

INSERT INTO public.profiles (id, display_name, avatar_path, norbold_family_id, created_at, updated_at)
SELECT u.id, u.raw_user_meta_data ->> 'display_name',
       CASE WHEN u.email = 'anna@loeffelstern.test' THEN u.id::text || '/avatar.png' END,
       (u.raw_user_meta_data ->> 'norbold_family_id')::uuid,
       u.created_at, u.created_at
FROM auth.users u
WHERE u.email IN ('anna@loeffelstern.test', 'ben@loeffelstern.test', 'clara@loeffelstern.test');
