-- Schema of the local backend. Applied once to the template cluster; every start copies it.
-- Requests run as the role `anon` or `authenticated` with the token's claims in
-- `request.jwt.claims`; the row-level policies below decide what each user may see and write.

create schema extensions;
create extension pgcrypto schema extensions;

create role anon nologin;
create role authenticated nologin;

create schema auth;
create schema internal;
grant usage on schema auth, internal to anon, authenticated;

-- ----------------------------------------------------------------------------------------------
-- Identity: users, their sign-in sessions and refresh tokens, one-time codes, the mail outbox.

create table auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null unique,
  encrypted_password text,
  email_confirmed_at timestamptz,
  new_email text,
  raw_user_meta_data jsonb not null default '{}',
  raw_app_meta_data jsonb not null default '{}',
  identities jsonb not null default '[]',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users on delete cascade,
  created_at timestamptz not null default now(),
  ended_at timestamptz
);
create index sessions_user on auth.sessions (user_id);

create table auth.refresh_tokens (
  token_hash text primary key,
  session_id uuid not null references auth.sessions on delete cascade,
  revoked boolean not null default false,
  created_at timestamptz not null default now()
);

-- Six-digit codes mailed for sign-up confirmation, password recovery and address changes.
create table auth.one_time_codes (
  user_id uuid not null references auth.users on delete cascade,
  purpose text not null check (purpose in ('signup', 'recovery', 'email_change', 'magiclink')),
  code_hash text not null,
  failed_attempts integer not null default 0,
  expires_at timestamptz not null,
  primary key (user_id, purpose)
);

-- Browser sign-in: the code handed to the loopback address, redeemed once with its verifier.
create table auth.flow_state (
  auth_code text primary key,
  user_id uuid not null references auth.users on delete cascade,
  code_challenge text not null,
  code_challenge_method text not null,
  provider text not null,
  expires_at timestamptz not null
);

create table auth.outbox (
  id bigint generated always as identity primary key,
  recipient text not null,
  kind text not null check (kind in ('signup', 'recovery', 'email_change', 'magiclink')),
  code text,
  link text,
  sent_at timestamptz not null default now()
);
create index outbox_recipient on auth.outbox (recipient, id);

-- Attempts counted against a limit (failed sign-ins and codes, invitation codes), by key.
create table auth.attempts (
  key text not null,
  at timestamptz not null default now()
);
create index attempts_key on auth.attempts (key, at);

-- Storage objects: the bytes live on disk under a name derived from bucket and path.
create table internal.objects (
  bucket text not null,
  name text not null,
  owner uuid not null references auth.users on delete cascade,
  size bigint not null,
  content_type text not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  id uuid not null default gen_random_uuid(),
  primary key (bucket, name)
);
create index objects_owner on internal.objects (owner, bucket);

create function auth.uid() returns uuid language sql stable as $$
  select nullif(current_setting('request.jwt.claims', true)::json ->> 'sub', '')::uuid
$$;

-- The form of the columns the backend sets itself: UTC with six fraction digits, fixed width.
create function internal.iso(value timestamptz) returns text language sql immutable as $$
  select to_char(value at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"+00:00"')
$$;


-- ----------------------------------------------------------------------------------------------
-- Tables of the REST interface.

create table public.profiles (
  id uuid primary key references auth.users on delete cascade,
  display_name text check (length(display_name) <= 80),
  presence_hidden boolean not null default false,
  gender text check (gender in ('female', 'male')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create function internal.create_profile() returns trigger language plpgsql security definer as $$
begin
  insert into public.profiles (id, display_name)
  values (new.id, left(nullif(trim(new.raw_user_meta_data ->> 'display_name'), ''), 80));
  return new;
end $$;
create trigger create_profile after insert on auth.users
  for each row execute function internal.create_profile();

create table public.tasks (
  id text not null,
  user_id uuid not null references auth.users on delete cascade,
  title text not null default '',
  note text not null default '',
  category text,
  priority integer,
  estimated_minutes integer,
  is_completed boolean not null default false,
  task_type text,
  task_category text,
  template text,
  completed_dates jsonb not null default '[]',
  recurring_days jsonb,
  recurrence_frequency text,
  recurrence_state jsonb,
  recurrence_start_date timestamptz,
  recurrence_end_date timestamptz,
  recurrence_start_day date,
  recurrence_end_day date,
  monthly_day integer,
  yearly_month integer,
  yearly_day integer,
  notification_lead_minutes integer,
  notification_notify_at_end boolean,
  deadline timestamptz,
  start_time timestamptz,
  end_time timestamptz,
  scheduled_start timestamptz,
  scheduled_end timestamptz,
  reminder_at timestamptz,
  wechat_cloud_reminder boolean not null default false,
  location text,
  shopping_items jsonb,
  progress double precision,
  attachments jsonb,
  calendar_all_day boolean not null default false,
  structure jsonb not null default '{}',
  goal_step_sync_version integer,
  habit_metric text,
  habit_duration_days double precision,
  archived_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz,
  primary key (user_id, id)
);

create table public.task_assignments (
  id uuid primary key default gen_random_uuid(),
  assigner_id uuid not null references auth.users on delete cascade,
  assignee_id uuid not null references auth.users on delete cascade,
  task_snapshot jsonb not null default '{}',
  status text not null default 'pending'
    check (status in ('pending', 'accepted', 'completed', 'rejected', 'retracted', 'abandoned')),
  source_task_id text,
  accepted_task_id text,
  completed_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.user_preferences (
  user_id uuid primary key references auth.users on delete cascade,
  payload jsonb not null default '{}',
  category_metadata jsonb,
  updated_at timestamptz not null default now()
);

create table public.mood_entries (
  user_id uuid not null references auth.users on delete cascade,
  day date not null,
  mood text,
  updated_at timestamptz not null,
  deleted_at timestamptz,
  synced_at timestamptz not null default clock_timestamp(),
  primary key (user_id, day)
);

create table public.diary_entries (
  user_id uuid not null references auth.users on delete cascade,
  day date not null,
  body text check (length(body) <= 100000),
  updated_at timestamptz not null,
  deleted_at timestamptz,
  synced_at timestamptz not null default clock_timestamp(),
  primary key (user_id, day)
);

create table public.expense_entries (
  user_id uuid not null references auth.users on delete cascade,
  id text not null,
  day date,
  minute integer,
  direction text,
  amount_minor bigint,
  currency text,
  category text,
  title text,
  note text,
  source text,
  task_id text,
  created_at timestamptz,
  updated_at timestamptz not null,
  deleted_at timestamptz,
  synced_at timestamptz not null default clock_timestamp(),
  primary key (user_id, id)
);

create table public.account_sync_documents (
  user_id uuid not null references auth.users on delete cascade,
  collection text not null,
  record_key text not null
    check (length(record_key) between 1 and 1024 and record_key !~ '[\x01-\x1f]'),
  payload jsonb,
  revision integer not null default 1 check (revision >= 1),
  deleted_at timestamptz,
  updated_at timestamptz not null default clock_timestamp(),
  primary key (user_id, collection, record_key)
);

create table public.friendships (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users on delete cascade,
  friend_id uuid not null references auth.users on delete cascade,
  status text not null default 'pending' check (status in ('pending', 'accepted', 'rejected')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (user_id, friend_id),
  check (user_id <> friend_id)
);

create table public.friend_invites (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users on delete cascade,
  invite_code text not null unique check (invite_code ~ '^[A-Z0-9]{4,12}$'),
  expires_at timestamptz not null check (expires_at <= created_at + interval '31 days'),
  created_at timestamptz not null default now()
);

create table public.messages (
  id uuid primary key default gen_random_uuid(),
  sender_id uuid not null references auth.users on delete cascade,
  receiver_id uuid not null references auth.users on delete cascade,
  content_type text not null default 'text' check (content_type in ('text', 'image')),
  content text not null check (length(content) <= 8000),
  metadata jsonb not null default '{}' check (length(metadata::text) <= 4096),
  is_read boolean not null default false,
  created_at timestamptz not null default clock_timestamp()
);
create index messages_pair on public.messages (sender_id, receiver_id, created_at);

create table public.chat_sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users on delete cascade,
  peer_id uuid not null references auth.users on delete cascade,
  last_message_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (user_id, peer_id)
);

create table public.user_blocks (
  blocker_id uuid not null references auth.users on delete cascade,
  blocked_id uuid not null references auth.users on delete cascade,
  created_at timestamptz not null default now(),
  primary key (blocker_id, blocked_id),
  check (blocker_id <> blocked_id)
);

create function internal.blocked(a uuid, b uuid) returns boolean
language sql stable security definer set search_path = public as $$
  select exists (
    select 1 from public.user_blocks
    where (blocker_id = a and blocked_id = b) or (blocker_id = b and blocked_id = a)
  )
$$;

create table public.user_reports (
  id uuid primary key default gen_random_uuid(),
  reporter_id uuid not null references auth.users on delete cascade,
  reported_user_id uuid not null references auth.users on delete cascade,
  reason text not null
    check (reason in ('harassment', 'hate', 'sexual', 'violence', 'spam', 'other')),
  details text check (length(details) <= 1000),
  message_id uuid,
  created_at timestamptz not null default now()
);

create table public.bug_reports (
  id uuid primary key default gen_random_uuid(),
  reporter_id uuid not null default auth.uid() references auth.users on delete cascade,
  category text not null check (category in ('crash', 'feature', 'data', 'other')),
  title text not null check (length(title) <= 120),
  description text not null default '' check (length(description) <= 2000),
  app_version text check (length(app_version) <= 64),
  platform text check (platform in ('macos', 'windows', 'linux')),
  platform_version text check (length(platform_version) <= 200),
  status text not null default 'open',
  reply text,
  -- Set by the maker: when and in which version the reply was written, and whether the question
  -- and its reply are shown to everyone on the question wall.
  replied_at timestamptz,
  replied_version text,
  wall_public boolean not null default false,
  reply_seen_at timestamptz,
  created_at timestamptz not null default now()
);

create table public.bug_report_followups (
  id uuid primary key default gen_random_uuid(),
  report_id uuid not null references public.bug_reports on delete cascade,
  sender_id uuid default auth.uid() references auth.users on delete cascade,
  sender_role text not null default 'user',
  message text not null check (length(message) <= 2000),
  created_at timestamptz not null default clock_timestamp()
);

create table public.user_attachment_cloud_exclusions (
  user_id uuid not null references auth.users on delete cascade,
  object_path text not null,
  created_at timestamptz not null default now(),
  primary key (user_id, object_path)
);

-- ----------------------------------------------------------------------------------------------
-- Columns the backend sets on every write, whatever the client sends (marked 'server-set' so
-- their answers take the fixed form of internal.iso).

create function internal.touch_synced_at() returns trigger language plpgsql as $$
begin
  new.synced_at := clock_timestamp();
  return new;
end $$;

create function internal.touch_updated_at() returns trigger language plpgsql as $$
begin
  new.updated_at := clock_timestamp();
  return new;
end $$;

comment on column public.mood_entries.synced_at is 'server-set';
comment on column public.diary_entries.synced_at is 'server-set';
comment on column public.expense_entries.synced_at is 'server-set';
comment on column public.account_sync_documents.updated_at is 'server-set';

create trigger set_synced_at before insert or update on public.mood_entries
  for each row execute function internal.touch_synced_at();
create trigger set_synced_at before insert or update on public.diary_entries
  for each row execute function internal.touch_synced_at();
create trigger set_synced_at before insert or update on public.expense_entries
  for each row execute function internal.touch_synced_at();
create trigger set_updated_at before insert or update on public.account_sync_documents
  for each row execute function internal.touch_updated_at();

-- A document's revision never goes down: a device that settled a revision may trust that no
-- later write carries a lower one.
create function internal.check_document_revision() returns trigger language plpgsql as $$
begin
  if new.revision < old.revision then
    raise exception 'The revision of a document never goes down' using errcode = 'PT409';
  end if;
  return new;
end $$;
create trigger check_revision before update on public.account_sync_documents
  for each row execute function internal.check_document_revision();

-- A friendship keeps its two parties; the receiver answers a pending request, the sender may
-- reopen a declined one, and nobody reopens a request across a block.
create function internal.check_friendship_update() returns trigger language plpgsql as $$
begin
  -- The procedures (running as the owner) apply their own rules.
  if current_user not in ('authenticated', 'anon') then
    new.updated_at := now();
    return new;
  end if;
  if new.user_id <> old.user_id or new.friend_id <> old.friend_id then
    raise exception 'The parties of a friendship cannot change' using errcode = '42501';
  end if;
  if new.status is distinct from old.status then
    if auth.uid() = old.friend_id and old.status = 'pending' and new.status = 'rejected' then
      null;
    elsif auth.uid() = old.friend_id and old.status = 'pending' and new.status = 'accepted'
      and not internal.blocked(old.user_id, old.friend_id) then
      null;
    elsif auth.uid() = old.user_id and old.status = 'rejected' and new.status = 'pending'
      and not internal.blocked(old.user_id, old.friend_id) then
      null;
    else
      raise exception 'Friendship status change not allowed' using errcode = '42501';
    end if;
  end if;
  new.updated_at := now();
  return new;
end $$;
create trigger check_update before update on public.friendships
  for each row execute function internal.check_friendship_update();

-- ----------------------------------------------------------------------------------------------
-- Access: each user reaches their own rows; anonymous clients reach no table.

grant usage on schema public to anon, authenticated;

do $$
declare
  owned text[] := array['tasks', 'user_preferences', 'mood_entries', 'diary_entries',
    'expense_entries', 'account_sync_documents', 'friend_invites', 'chat_sessions',
    'user_attachment_cloud_exclusions'];
  name text;
begin
  foreach name in array owned loop
    execute format('alter table public.%I enable row level security', name);
    execute format('grant select, insert, update, delete on public.%I to authenticated', name);
    execute format('create policy own_rows on public.%I for all to authenticated
      using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()))', name);
  end loop;
end $$;

alter table public.profiles enable row level security;
grant select, update (display_name, presence_hidden, gender, updated_at) on public.profiles to authenticated;
create policy own_profile on public.profiles for all to authenticated
  using (id = (select auth.uid())) with check (id = (select auth.uid()));

alter table public.task_assignments enable row level security;
grant select on public.task_assignments to authenticated;
create policy parties_read on public.task_assignments for select to authenticated
  using (assigner_id = (select auth.uid()) or assignee_id = (select auth.uid()));

alter table public.friendships enable row level security;
grant select, insert, update (status), delete on public.friendships to authenticated;
create policy parties_read on public.friendships for select to authenticated
  using (user_id = (select auth.uid()) or friend_id = (select auth.uid()));
create policy request on public.friendships for insert to authenticated
  with check (user_id = (select auth.uid()) and status = 'pending' and not internal.blocked(user_id, friend_id));
create policy parties_update on public.friendships for update to authenticated
  using (user_id = (select auth.uid()) or friend_id = (select auth.uid()));
create policy parties_delete on public.friendships for delete to authenticated
  using (user_id = (select auth.uid()) or friend_id = (select auth.uid()));

alter table public.messages enable row level security;
grant select, insert (sender_id, receiver_id, content_type, content, metadata),
  update (is_read) on public.messages to authenticated;
create policy parties_read on public.messages for select to authenticated
  using (sender_id = (select auth.uid()) or receiver_id = (select auth.uid()));
create policy send on public.messages for insert to authenticated
  with check (sender_id = (select auth.uid()) and sender_id <> receiver_id
    and not internal.blocked(sender_id, receiver_id));
create policy mark_read on public.messages for update to authenticated
  using (receiver_id = (select auth.uid())) with check (receiver_id = (select auth.uid()));

alter table public.user_blocks enable row level security;
grant select, insert (blocker_id, blocked_id), delete on public.user_blocks to authenticated;
create policy own_blocks on public.user_blocks for all to authenticated
  using (blocker_id = (select auth.uid())) with check (blocker_id = (select auth.uid()));

alter table public.user_reports enable row level security;
grant select, insert (reporter_id, reported_user_id, reason, details, message_id)
  on public.user_reports to authenticated;
create policy own_reports on public.user_reports for all to authenticated
  using (reporter_id = (select auth.uid())) with check (reporter_id = (select auth.uid()));

alter table public.bug_reports enable row level security;
grant select, insert (id, reporter_id, category, title, description, app_version, platform,
  platform_version) on public.bug_reports to authenticated;
create policy own_reports on public.bug_reports for all to authenticated
  using (reporter_id = (select auth.uid())) with check (reporter_id = (select auth.uid()));

alter table public.bug_report_followups enable row level security;
grant select, insert (report_id, sender_id, sender_role, message)
  on public.bug_report_followups to authenticated;
create policy own_thread on public.bug_report_followups for select to authenticated
  using (exists (select 1 from public.bug_reports r where r.id = report_id and r.reporter_id = (select auth.uid())));
create policy follow_up on public.bug_report_followups for insert to authenticated
  with check (sender_id = (select auth.uid()) and sender_role = 'user'
    and exists (select 1 from public.bug_reports r where r.id = report_id and r.reporter_id = (select auth.uid())));

