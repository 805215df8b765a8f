-- Local backend only: the storage service's schema. Object bytes live on
-- disk under the local backend's data folder; their rows live here, and
-- every write runs as the caller so that the policies of
-- 13_storage_policies.sql decide.
CREATE SCHEMA IF NOT EXISTS storage;

CREATE TABLE storage.buckets (
  id                  text PRIMARY KEY,
  name                text NOT NULL UNIQUE,
  owner               uuid,
  public              boolean NOT NULL DEFAULT false,
  file_size_limit     bigint,
  allowed_mime_types  text[],
  created_at          timestamptz NOT NULL DEFAULT now(),
  updated_at          timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE storage.objects (
  id                uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  bucket_id         text NOT NULL REFERENCES storage.buckets (id),
  name              text NOT NULL,
  owner             uuid,
  created_at        timestamptz NOT NULL DEFAULT now(),
  updated_at        timestamptz NOT NULL DEFAULT now(),
  last_accessed_at  timestamptz NOT NULL DEFAULT now(),
  metadata          jsonb,
  path_tokens       text[] GENERATED ALWAYS AS (string_to_array(name, '/')) STORED,
  UNIQUE (bucket_id, name)
);

ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;

-- The folders of an object name: every path token but the last.
CREATE OR REPLACE FUNCTION storage.foldername(name text) RETURNS text[]
LANGUAGE sql IMMUTABLE AS $$
  SELECT (string_to_array(name, '/'))[1:greatest(cardinality(string_to_array(name, '/')) - 1, 0)]
$$;

CREATE OR REPLACE FUNCTION storage.filename(name text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT (string_to_array(name, '/'))[cardinality(string_to_array(name, '/'))]
$$;

GRANT USAGE ON SCHEMA storage TO anon, authenticated, lf_gateway;
GRANT SELECT ON storage.buckets TO anon, authenticated, lf_gateway;
GRANT SELECT, INSERT, UPDATE, DELETE ON storage.objects TO anon, authenticated;
GRANT SELECT ON storage.objects TO lf_gateway;
GRANT EXECUTE ON FUNCTION storage.foldername(text), storage.filename(text) TO anon, authenticated, lf_gateway;
