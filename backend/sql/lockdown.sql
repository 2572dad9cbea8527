-- Applied last. Functions are executable by everyone unless told otherwise: take that away from
-- every function of the backend's schemas, so only the grants to `authenticated` made beside
-- each procedure (and the helpers below, which the row policies and answers call as the caller)
-- remain. New functions made later get no default grant either.
revoke execute on all functions in schema public, internal, auth, extensions from public;
alter default privileges revoke execute on functions from public;
grant execute on function auth.uid(), internal.iso(timestamptz), internal.blocked(uuid, uuid)
  to authenticated;
