-- Remote procedures, called as POST /rest/v1/rpc/<name> with the arguments as a JSON object.
-- Each one is declared here with its grant; a function without a grant cannot be called.
-- Procedures that write rows the caller cannot write themselves are `security definer` and check
-- the caller (auth.uid()) first. Errors choose their answer through the error code: 42501 is 403,
-- 22023 is 400, and PT404 / PT409 / PT429 answer 404 / 409 / 429.

-- The caller, or a refusal when nobody is signed in.
create function internal.me() returns uuid language plpgsql stable as $$
begin
  if auth.uid() is null then
    raise exception 'sign-in required' using errcode = '42501';
  end if;
  return auth.uid();
end $$;

create function internal.refuse(message text, code text default '22023') returns void
language plpgsql as $$
begin
  raise exception '%', message using errcode = code;
end $$;

create function internal.are_friends(a uuid, b uuid) returns boolean
language sql stable security definer set search_path = public as $$
  select exists (
    select 1 from public.friendships f where f.status = 'accepted'
      and ((f.user_id = a and f.friend_id = b) or (f.user_id = b and f.friend_id = a))
  )
$$;

-- A random code of `length` characters from A-Z and 0-9.
create function internal.random_code(length integer) returns text language sql volatile as $$
  select string_agg(substr('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789', 1 + (get_byte(b, i) % 36), 1), '')
  from extensions.gen_random_bytes(length) b, generate_series(0, length - 1) i
$$;

-- ----------------------------------------------------------------------------------------------
-- Profiles and friends.

-- Display names of the users the caller has to do with: friends and requests, blocks, shared
-- tasks and chat partners.
create function public.get_related_profiles(p_user_ids uuid[])
returns table (id uuid, display_name text)
language sql stable security definer set search_path = public as $$
  select p.id, p.display_name
  from profiles p
  where p.id = any (p_user_ids)
    and (
      p.id = auth.uid()
      or exists (select 1 from friendships f
        where (f.user_id = auth.uid() and f.friend_id = p.id) or (f.friend_id = auth.uid() and f.user_id = p.id))
      or exists (select 1 from user_blocks b where b.blocker_id = auth.uid() and b.blocked_id = p.id)
      or exists (select 1 from task_assignments a
        where (a.assigner_id = auth.uid() and a.assignee_id = p.id) or (a.assignee_id = auth.uid() and a.assigner_id = p.id))
      or exists (select 1 from messages m
        where (m.sender_id = auth.uid() and m.receiver_id = p.id) or (m.receiver_id = auth.uid() and m.sender_id = p.id))
    )
$$;
grant execute on function public.get_related_profiles(uuid[]) to authenticated;

-- People by name (any part, any letter case) or by their whole id; never the caller, nor anyone
-- either side has blocked. At most 20.
create function public.search_public_profiles(p_query text)
returns table (id uuid, display_name text)
language plpgsql stable security definer set search_path = public as $$
declare
  me uuid := internal.me();
  q text := btrim(coalesce(p_query, ''));
begin
  if length(q) < 2 or length(q) > 64 then
    perform internal.refuse('the query must have 2 to 64 characters');
  end if;
  return query
    select p.id, p.display_name from profiles p
    where p.id <> me
      and not internal.blocked(me, p.id)
      and (p.id::text = lower(q)
        or strpos(lower(coalesce(p.display_name, '')), lower(q)) > 0)
    order by lower(p.display_name), p.id
    limit 20;
end $$;
grant execute on function public.search_public_profiles(text) to authenticated;

-- An invitation code of someone else makes the two friends at once: the code stands for the
-- inviter's consent. Unknown, expired and own codes, and blocked pairs, are refused. The calls
-- are counted per user by the REST layer.
create function public.use_friend_invite(p_invite_code text)
returns public.friendships
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  invite friend_invites;
  r friendships;
begin
  select * into invite from friend_invites
    where invite_code = upper(btrim(coalesce(p_invite_code, ''))) and expires_at > now();
  if not found then
    perform internal.refuse('invite code not found or expired', 'PT404');
  end if;
  if invite.user_id = me then
    perform internal.refuse('this is your own invite code');
  end if;
  if internal.blocked(me, invite.user_id) then
    perform internal.refuse('not allowed', '42501');
  end if;
  select * into r from friendships
    where (user_id = invite.user_id and friend_id = me) or (user_id = me and friend_id = invite.user_id)
    order by (status = 'accepted') desc limit 1;
  if found then
    delete from friendships
      where ((user_id = invite.user_id and friend_id = me) or (user_id = me and friend_id = invite.user_id))
        and id <> r.id;
    update friendships set status = 'accepted' where id = r.id returning * into r;
  else
    insert into friendships (user_id, friend_id, status) values (invite.user_id, me, 'accepted')
      returning * into r;
  end if;
  return r;
end $$;
grant execute on function public.use_friend_invite(text) to authenticated;

-- ----------------------------------------------------------------------------------------------
-- Task assignments: rows change only through these procedures.
--   none -> pending (assigner shares with a friend)
--   pending -> accepted | rejected (assignee answers)
--   pending, accepted -> retracted (assigner withdraws)
--   accepted -> completed, completed -> accepted (assignee; the assigner too in "together" mode)
-- `abandoned` is set outside these calls.

alter table public.task_assignments
  add column last_nudged_at timestamptz,
  add column nudge_count integer not null default 0,
  add constraint snapshot_size check (length(task_snapshot::text) <= 65536),
  add constraint source_task_id_size check (length(source_task_id) <= 255),
  add constraint accepted_task_id_size check (length(accepted_task_id) <= 255);

create function internal.assignment_for(p_id uuid) returns public.task_assignments
language plpgsql stable security definer set search_path = public as $$
declare
  r task_assignments;
begin
  select * into r from task_assignments
    where id = p_id and (assigner_id = auth.uid() or assignee_id = auth.uid());
  if not found then
    perform internal.refuse('assignment not found', 'PT404');
  end if;
  if internal.blocked(r.assigner_id, r.assignee_id) then
    perform internal.refuse('not allowed', '42501');
  end if;
  return r;
end $$;

create function public.create_task_assignment(
  p_assignee_id uuid, p_source_task_id text, p_task_snapshot jsonb)
returns public.task_assignments
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  r task_assignments;
begin
  if p_assignee_id is null or p_assignee_id = me then
    perform internal.refuse('a task is shared with a friend');
  end if;
  if coalesce(length(btrim(p_source_task_id)), 0) = 0 or jsonb_typeof(p_task_snapshot) is distinct from 'object' then
    perform internal.refuse('the source task and its snapshot are required');
  end if;
  if internal.blocked(me, p_assignee_id) or not internal.are_friends(me, p_assignee_id) then
    perform internal.refuse('tasks are shared with friends only', '42501');
  end if;
  if exists (select 1 from task_assignments where assigner_id = me and assignee_id = p_assignee_id
      and source_task_id = p_source_task_id and status in ('pending', 'accepted')) then
    perform internal.refuse('this task is already shared with this friend', 'PT409');
  end if;
  insert into task_assignments (assigner_id, assignee_id, source_task_id, task_snapshot)
    values (me, p_assignee_id, p_source_task_id, p_task_snapshot)
    returning * into r;
  return r;
end $$;
grant execute on function public.create_task_assignment(uuid, text, jsonb) to authenticated;

create function public.respond_to_task_assignment(
  p_assignment_id uuid, p_accept boolean, p_accepted_task_id text default null)
returns public.task_assignments
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  r task_assignments := internal.assignment_for(p_assignment_id);
begin
  if r.assignee_id <> me then
    perform internal.refuse('only the assignee answers', '42501');
  end if;
  if r.status <> 'pending' then
    perform internal.refuse('the assignment was already answered', 'PT409');
  end if;
  if p_accept and coalesce(length(btrim(p_accepted_task_id)), 0) = 0 then
    perform internal.refuse('accepting needs the id of the copy');
  end if;
  update task_assignments set
      status = case when p_accept then 'accepted' else 'rejected' end,
      accepted_task_id = case when p_accept then p_accepted_task_id end,
      updated_at = now()
    where id = r.id returning * into r;
  return r;
end $$;
grant execute on function public.respond_to_task_assignment(uuid, boolean, text) to authenticated;

create function public.cancel_task_assignment(p_assignment_id uuid)
returns public.task_assignments
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  r task_assignments;
begin
  select * into r from task_assignments
    where id = p_assignment_id and (assigner_id = me or assignee_id = me);
  if not found then
    perform internal.refuse('assignment not found', 'PT404');
  end if;
  if r.assigner_id <> me then
    perform internal.refuse('only the assigner withdraws', '42501');
  end if;
  if r.status not in ('pending', 'accepted') then
    perform internal.refuse('the assignment is no longer open', 'PT409');
  end if;
  update task_assignments set status = 'retracted', updated_at = now()
    where id = r.id returning * into r;
  return r;
end $$;
grant execute on function public.cancel_task_assignment(uuid) to authenticated;

create function public.set_task_assignment_completion(p_assignment_id uuid, p_completed boolean)
returns public.task_assignments
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  r task_assignments := internal.assignment_for(p_assignment_id);
  together boolean := coalesce(r.task_snapshot ->> 'collaborationMode', '') <> 'help';
begin
  if not (r.assignee_id = me or (together and r.assigner_id = me)) then
    perform internal.refuse('only the assignee marks a help request done', '42501');
  end if;
  if p_completed and r.status not in ('accepted', 'completed') then
    perform internal.refuse('only an accepted assignment is completed', 'PT409');
  end if;
  if not p_completed and r.status not in ('accepted', 'completed') then
    perform internal.refuse('the assignment is not open', 'PT409');
  end if;
  update task_assignments set
      status = case when p_completed then 'completed' else 'accepted' end,
      completed_at = case when p_completed then coalesce(completed_at, now()) end,
      updated_at = now()
    where id = r.id returning * into r;
  return r;
end $$;
grant execute on function public.set_task_assignment_completion(uuid, boolean) to authenticated;

-- A reminder to the assignee: counted on the row, at most one a minute.
create function public.send_task_nudge(p_assignment_id uuid)
returns public.task_assignments
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  r task_assignments := internal.assignment_for(p_assignment_id);
begin
  if r.assigner_id <> me then
    perform internal.refuse('only the assigner nudges', '42501');
  end if;
  if r.status not in ('pending', 'accepted') then
    perform internal.refuse('the assignment is no longer open', 'PT409');
  end if;
  if r.last_nudged_at > now() - interval '1 minute' then
    perform internal.refuse('nudged a moment ago', 'PT429');
  end if;
  update task_assignments set last_nudged_at = now(), nudge_count = nudge_count + 1
    where id = r.id returning * into r;
  return r;
end $$;
grant execute on function public.send_task_nudge(uuid) to authenticated;

-- ----------------------------------------------------------------------------------------------
-- Presence and gender of the caller's own profile.

-- Both run as the caller: the row policy of profiles keeps them to the caller's own row.
create function public.set_presence_hidden(p_hidden boolean) returns boolean
language plpgsql set search_path = public as $$
declare
  result boolean;
begin
  if p_hidden is null then
    raise exception 'p_hidden must be true or false' using errcode = '22023';
  end if;
  update profiles set presence_hidden = p_hidden, updated_at = now() where id = auth.uid()
    returning presence_hidden into result;
  return result;
end $$;
grant execute on function public.set_presence_hidden(boolean) to authenticated;

create function public.set_my_gender(p_gender text) returns text
language plpgsql set search_path = public as $$
declare
  result text;
begin
  update profiles set
      gender = case when p_gender in ('female', 'male') then p_gender end,
      updated_at = now()
    where id = auth.uid() returning gender into result;
  return result;
end $$;
grant execute on function public.set_my_gender(text) to authenticated;

-- ----------------------------------------------------------------------------------------------
-- The question wall: the caller's own problem reports, and others' that the maker answered and
-- made public. Whether a reply was seen is told for the caller's own reports only.

create function public.list_question_wall()
returns table (id uuid, title text, description text, category text, status text, reply text,
  replied_at text, replied_version text, created_at text, mine boolean, reply_seen_at text)
language sql stable security definer set search_path = public as $$
  select r.id, r.title, r.description, r.category, r.status, r.reply,
    internal.iso(r.replied_at), r.replied_version, internal.iso(r.created_at),
    r.reporter_id = auth.uid(),
    case when r.reporter_id = auth.uid() then internal.iso(r.reply_seen_at) end
  from bug_reports r
  where auth.uid() is not null
    and (r.reporter_id = auth.uid() or (r.wall_public and coalesce(r.reply, '') <> ''))
  order by r.created_at desc
  limit 500
$$;
grant execute on function public.list_question_wall() to authenticated;

create function public.mark_question_reply_seen(p_id uuid) returns boolean
language plpgsql security definer set search_path = public as $$
begin
  update bug_reports set reply_seen_at = coalesce(reply_seen_at, now())
    where id = p_id and reporter_id = internal.me() and coalesce(reply, '') <> '';
  return found;
end $$;
grant execute on function public.mark_question_reply_seen(uuid) to authenticated;

-- ----------------------------------------------------------------------------------------------
-- The caller's attachment space: usage against the quota, and the stored objects.

create function public.get_attachment_cloud_storage_usage()
returns table (used_bytes bigint, limit_bytes bigint, object_count integer)
language sql stable security definer set search_path = public as $$
  select coalesce(sum(o.size), 0)::bigint, 524288000::bigint, count(o.*)::integer
  from internal.objects o
  where o.bucket = 'vellacor-attachments' and o.owner = internal.me()
$$;
grant execute on function public.get_attachment_cloud_storage_usage() to authenticated;

create function public.list_attachment_cloud_objects()
returns table (object_path text, byte_size bigint, mime_type text, created_at text)
language sql stable security definer set search_path = public as $$
  select o.name, o.size, o.content_type, internal.iso(o.created_at)
  from internal.objects o
  where o.bucket = 'vellacor-attachments' and o.owner = internal.me()
  order by o.name
$$;
grant execute on function public.list_attachment_cloud_objects() to authenticated;
