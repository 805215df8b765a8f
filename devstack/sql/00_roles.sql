-- Local backend only: the database roles the hosted project provides.
--   anon           requests without a signed-in member
--   authenticated  requests of signed-in members
--   lf_gateway     the gateway's login: it switches to anon or authenticated
--                  for every data and storage request, and does the auth
--                  service's own bookkeeping under its own name.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'anon') THEN
    CREATE ROLE anon NOLOGIN NOINHERIT;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticated') THEN
    CREATE ROLE authenticated NOLOGIN NOINHERIT;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lf_gateway') THEN
    CREATE ROLE lf_gateway LOGIN NOINHERIT BYPASSRLS;
  END IF;
END
$$;

GRANT anon, authenticated TO lf_gateway;

-- pgcrypto lives in its own schema, as on the hosted project.
CREATE SCHEMA IF NOT EXISTS extensions;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA extensions;
GRANT USAGE ON SCHEMA extensions TO anon, authenticated, lf_gateway;

-- Nobody but the owner creates objects in public.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO anon, authenticated, lf_gateway;
