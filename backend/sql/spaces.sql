-- Shared spaces: group spaces joined with an invite code, and the couple space of two users.
-- Their tables are reached only through the procedures below, which answer the whole state the
-- caller may see after every action.
--   group membership: none -> member (create, or join with a valid code) -> none (leave; the
--     last member leaving removes the space, an owner leaving hands it to the longest member)
--   couple space: open (inviting, with a code) -> paired (a partner joined with the code)
--     -> ended (either leaves)

create table public.group_spaces (
  id uuid primary key default gen_random_uuid(),
  kind text not null check (kind in ('family', 'friends', 'roommates', 'team', 'other')),
  name text not null check (length(name) between 1 and 40),
  emoji text not null default '🏠' check (length(emoji) between 1 and 16),
  owner_id uuid not null references auth.users on delete cascade,
  invite_code text unique,
  invite_expires_at timestamptz,
  created_at timestamptz not null default now()
);

create table public.group_members (
  space_id uuid not null references public.group_spaces on delete cascade,
  user_id uuid not null references auth.users on delete cascade,
  joined_at timestamptz not null default clock_timestamp(),
  primary key (space_id, user_id)
);
create index group_members_user on public.group_members (user_id);

create table public.group_items (
  id uuid primary key default gen_random_uuid(),
  space_id uuid not null references public.group_spaces on delete cascade,
  title text not null check (length(title) between 1 and 200),
  done boolean not null default false,
  created_by uuid references auth.users on delete set null,
  created_at timestamptz not null default clock_timestamp()
);

create table public.group_chores (
  id uuid primary key,
  space_id uuid not null references public.group_spaces on delete cascade,
  title text not null check (length(title) between 1 and 200),
  member_ids uuid[] not null check (cardinality(member_ids) between 1 and 50),
  cadence text not null check (cadence in ('daily', 'weekly')),
  weekday integer check (weekday between 0 and 6),
  anchor_day date not null,
  created_at timestamptz not null default clock_timestamp()
);

create table public.group_chore_done (
  chore_id uuid not null references public.group_chores on delete cascade,
  period date not null,
  user_id uuid not null references auth.users on delete cascade,
  done_at timestamptz not null default now(),
  primary key (chore_id, period)
);

create table public.group_countdowns (
  id uuid primary key,
  space_id uuid not null references public.group_spaces on delete cascade,
  payload jsonb not null check (length(payload::text) <= 2048),
  created_at timestamptz not null default clock_timestamp()
);

create table public.couple_spaces (
  id uuid primary key default gen_random_uuid(),
  inviter_id uuid not null references auth.users on delete cascade,
  partner_id uuid references auth.users on delete cascade,
  status text not null default 'open' check (status in ('open', 'paired', 'ended')),
  invite_code text unique,
  invite_expires_at timestamptz,
  created_at timestamptz not null default now(),
  paired_at timestamptz,
  ended_at timestamptz,
  check ((status = 'open') = (partner_id is null) or status = 'ended')
);
-- One live couple space per user, whichever side.
create unique index couple_inviter_live on public.couple_spaces (inviter_id) where status <> 'ended';
create unique index couple_partner_live on public.couple_spaces (partner_id) where status <> 'ended';

create table public.couple_items (
  id uuid primary key default gen_random_uuid(),
  space_id uuid not null references public.couple_spaces on delete cascade,
  title text not null check (length(title) between 1 and 200),
  template_key text check (length(template_key) <= 64),
  done boolean not null default false,
  created_by uuid references auth.users on delete set null,
  created_at timestamptz not null default clock_timestamp()
);

create table public.couple_anniversaries (
  id uuid primary key,
  space_id uuid not null references public.couple_spaces on delete cascade,
  payload jsonb not null check (length(payload::text) <= 2048),
  created_at timestamptz not null default clock_timestamp()
);

create table public.couple_statuses (
  space_id uuid not null references public.couple_spaces on delete cascade,
  user_id uuid not null references auth.users on delete cascade,
  day date not null,
  mood text not null check (length(mood) between 1 and 16),
  done integer not null check (done between 0 and 100000),
  total integer not null check (total between 0 and 100000),
  locale text check (length(locale) <= 35),
  updated_at timestamptz not null default now(),
  primary key (space_id, user_id, day)
);

create table public.couple_nudges (
  id bigint generated always as identity primary key,
  space_id uuid not null references public.couple_spaces on delete cascade,
  sender_id uuid not null references auth.users on delete cascade,
  created_at timestamptz not null default now()
);

do $$
declare
  name text;
begin
  foreach name in array array['group_spaces', 'group_members', 'group_items', 'group_chores',
    'group_chore_done', 'group_countdowns', 'couple_spaces', 'couple_items',
    'couple_anniversaries', 'couple_statuses', 'couple_nudges'] loop
    execute format('alter table public.%I enable row level security', name);
  end loop;
end $$;

-- An event of a countdown or an anniversary: a title, a YYYY-MM-DD date and its display options.
create function internal.dated_event(p_payload jsonb) returns jsonb language plpgsql immutable as $$
declare
  title text := btrim(coalesce(p_payload ->> 'title', ''));
  day text := coalesce(p_payload ->> 'date', '');
begin
  if jsonb_typeof(p_payload) is distinct from 'object' or length(title) not between 1 and 100
    or day !~ '^\d{4}-\d{2}-\d{2}$' then
    perform internal.refuse('an event needs a title of 1 to 100 characters and a YYYY-MM-DD date');
  end if;
  perform day::date;
  return jsonb_build_object('title', title, 'date', day,
    'mode', coalesce(p_payload ->> 'mode', 'countdown'),
    'repeatsYearly', coalesce((p_payload ->> 'repeatsYearly')::boolean, false),
    'lunar', coalesce((p_payload ->> 'lunar')::boolean, false));
end $$;

create function internal.titles(p_titles text[]) returns text[] language plpgsql immutable as $$
declare
  cleaned text[] := array(select btrim(t) from unnest(coalesce(p_titles, '{}')) t);
begin
  if cardinality(cleaned) not between 1 and 50
    or exists (select 1 from unnest(cleaned) t where length(t) not between 1 and 200) then
    perform internal.refuse('titles must be 1 to 50 texts of 1 to 200 characters');
  end if;
  return cleaned;
end $$;

-- ----------------------------------------------------------------------------------------------
-- Groups.

create function internal.group_state(me uuid) returns jsonb
language sql stable security definer set search_path = public as $$
  select jsonb_build_object('spaces', coalesce(jsonb_agg(space order by joined_at), '[]'))
  from (
    select m.joined_at, jsonb_build_object(
      'id', s.id, 'kind', s.kind, 'name', s.name, 'emoji', s.emoji, 'ownerId', s.owner_id,
      'inviteCode', case when s.invite_expires_at > now() then s.invite_code end,
      'members', (select jsonb_agg(jsonb_build_object('userId', gm.user_id,
          'displayName', p.display_name, 'isOwner', gm.user_id = s.owner_id) order by gm.joined_at)
        from group_members gm left join profiles p on p.id = gm.user_id where gm.space_id = s.id),
      'items', coalesce((select jsonb_agg(jsonb_build_object('id', i.id, 'title', i.title, 'done', i.done)
          order by i.created_at) from group_items i where i.space_id = s.id), '[]'),
      'chores', coalesce((select jsonb_agg(jsonb_build_object('id', c.id, 'title', c.title,
          'memberIds', to_jsonb(c.member_ids), 'cadence', c.cadence, 'weekday', c.weekday,
          'anchorDay', c.anchor_day,
          'assigneeId', c.member_ids[1 + (greatest((now() at time zone 'UTC')::date - c.anchor_day, 0)
            / case when c.cadence = 'weekly' then 7 else 1 end) % cardinality(c.member_ids)],
          'doneToday', exists (select 1 from group_chore_done d
            where d.chore_id = c.id and d.period = (now() at time zone 'UTC')::date),
          -- Members live in different zones: each marks the day of their own calendar.
          'doneDays', coalesce((select jsonb_agg(recent.period order by recent.period desc)
            from (select d.period from group_chore_done d where d.chore_id = c.id
              order by d.period desc limit 14) recent), '[]'))
          order by c.created_at) from group_chores c where c.space_id = s.id), '[]'),
      'countdowns', coalesce((select jsonb_agg(e.payload || jsonb_build_object('id', e.id)
          order by e.payload ->> 'date', e.created_at) from group_countdowns e where e.space_id = s.id), '[]')
    ) as space
    from group_members m join group_spaces s on s.id = m.space_id
    where m.user_id = me
  ) spaces
$$;

-- The space of `p_space` when the caller is a member of it.
create function internal.my_space(p_space uuid) returns uuid
language plpgsql stable security definer set search_path = public as $$
begin
  if not exists (select 1 from group_members where space_id = p_space and user_id = internal.me()) then
    perform internal.refuse('space not found', 'PT404');
  end if;
  return p_space;
end $$;

create function public.group_get_state() returns jsonb
language sql stable security definer set search_path = public as $$
  select internal.group_state(internal.me())
$$;

create function public.group_create_space(p_kind text, p_name text, p_emoji text default '🏠')
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  space uuid;
begin
  if (select count(*) from group_members where user_id = me) >= 20 then
    perform internal.refuse('at most 20 spaces', 'PT409');
  end if;
  insert into group_spaces (kind, name, emoji, owner_id)
    values (coalesce(p_kind, 'family'), btrim(coalesce(p_name, '')), coalesce(nullif(btrim(p_emoji), ''), '🏠'), me)
    returning id into space;
  insert into group_members (space_id, user_id) values (space, me);
  return internal.group_state(me);
end $$;

create function public.group_create_invite(p_space uuid) returns jsonb
language plpgsql security definer set search_path = public as $$
begin
  update group_spaces set invite_code = internal.random_code(8),
      invite_expires_at = now() + interval '7 days'
    where id = internal.my_space(p_space);
  return internal.group_state(internal.me());
end $$;

create function public.group_request_join(p_code text) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  space group_spaces;
begin
  select * into space from group_spaces
    where invite_code = upper(btrim(coalesce(p_code, ''))) and invite_expires_at > now();
  if not found then
    perform internal.refuse('invite code not found or expired', 'PT404');
  end if;
  if internal.blocked(me, space.owner_id) then
    perform internal.refuse('not allowed', '42501');
  end if;
  if (select count(*) from group_members where space_id = space.id) >= 50 then
    perform internal.refuse('the space is full', 'PT409');
  end if;
  insert into group_members (space_id, user_id) values (space.id, me) on conflict do nothing;
  return internal.group_state(me);
end $$;

create function public.group_leave(p_space uuid) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  heir uuid;
begin
  delete from group_members where space_id = internal.my_space(p_space) and user_id = me;
  select user_id into heir from group_members where space_id = p_space order by joined_at limit 1;
  if heir is null then
    delete from group_spaces where id = p_space;
  else
    update group_spaces set owner_id = heir where id = p_space and owner_id = me;
  end if;
  return internal.group_state(me);
end $$;

create function public.group_add_items(p_space uuid, p_titles text[]) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
begin
  perform internal.my_space(p_space);
  if (select count(*) from group_items where space_id = p_space) + cardinality(p_titles) > 500 then
    perform internal.refuse('a list holds at most 500 entries', 'PT409');
  end if;
  insert into group_items (space_id, title, created_by)
    select p_space, t, me from unnest(internal.titles(p_titles)) with ordinality u(t, n) order by n;
  return internal.group_state(me);
end $$;

create function internal.item_space(p_id uuid) returns uuid
language sql stable security definer set search_path = public as $$
  select internal.my_space(coalesce((select space_id from group_items where id = p_id), '00000000-0000-0000-0000-000000000000'))
$$;

create function public.group_update_item(p_id uuid, p_patch jsonb) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  new_title text := btrim(p_patch ->> 'title');
begin
  perform internal.item_space(p_id);
  if jsonb_typeof(p_patch -> 'done') not in ('boolean', 'null') and p_patch ? 'done' then
    perform internal.refuse('done must be true or false');
  end if;
  update group_items set
      done = coalesce((p_patch ->> 'done')::boolean, done),
      title = coalesce(nullif(new_title, ''), group_items.title)
    where id = p_id;
  return internal.group_state(internal.me());
end $$;

create function public.group_delete_item(p_id uuid) returns jsonb
language plpgsql security definer set search_path = public as $$
begin
  perform internal.item_space(p_id);
  delete from group_items where id = p_id;
  return internal.group_state(internal.me());
end $$;

create function public.group_upsert_chore(p_space uuid, p_id uuid, p_title text,
  p_member_ids uuid[], p_cadence text default 'daily', p_weekday integer default null,
  p_anchor_day date default null)
returns jsonb language plpgsql security definer set search_path = public as $$
begin
  perform internal.my_space(p_space);
  if exists (select 1 from unnest(coalesce(p_member_ids, '{}')) m
      where not exists (select 1 from group_members gm where gm.space_id = p_space and gm.user_id = m)) then
    perform internal.refuse('duties go to members of the space');
  end if;
  if exists (select 1 from group_chores where id = p_id and space_id <> p_space) then
    perform internal.refuse('duty not found', 'PT404');
  end if;
  insert into group_chores (id, space_id, title, member_ids, cadence, weekday, anchor_day)
    values (p_id, p_space, btrim(coalesce(p_title, '')), coalesce(p_member_ids, '{}'),
      coalesce(p_cadence, 'daily'), p_weekday, coalesce(p_anchor_day, (now() at time zone 'UTC')::date))
    on conflict (id) do update set title = excluded.title, member_ids = excluded.member_ids,
      cadence = excluded.cadence, weekday = excluded.weekday, anchor_day = excluded.anchor_day;
  return internal.group_state(internal.me());
end $$;

create function public.group_set_chore_done(p_id uuid, p_period date, p_done boolean default true)
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
begin
  perform internal.my_space(coalesce((select space_id from group_chores where id = p_id),
    '00000000-0000-0000-0000-000000000000'));
  if p_period is null then
    perform internal.refuse('the period is a day');
  end if;
  if p_done then
    insert into group_chore_done (chore_id, period, user_id) values (p_id, p_period, me)
      on conflict (chore_id, period) do nothing;
  else
    delete from group_chore_done where chore_id = p_id and period = p_period;
  end if;
  return internal.group_state(me);
end $$;

create function public.group_upsert_countdown(p_space uuid, p_id uuid, p_payload jsonb)
returns jsonb language plpgsql security definer set search_path = public as $$
begin
  perform internal.my_space(p_space);
  if exists (select 1 from group_countdowns where id = p_id and space_id <> p_space) then
    perform internal.refuse('countdown not found', 'PT404');
  end if;
  insert into group_countdowns (id, space_id, payload) values (p_id, p_space, internal.dated_event(p_payload))
    on conflict (id) do update set payload = excluded.payload;
  return internal.group_state(internal.me());
end $$;

create function public.group_delete_countdown(p_space uuid, p_id uuid) returns jsonb
language plpgsql security definer set search_path = public as $$
begin
  delete from group_countdowns where id = p_id and space_id = internal.my_space(p_space);
  return internal.group_state(internal.me());
end $$;

-- ----------------------------------------------------------------------------------------------
-- The couple space.

create function internal.live_couple(me uuid) returns public.couple_spaces
language sql stable security definer set search_path = public as $$
  select * from couple_spaces where status <> 'ended' and (inviter_id = me or partner_id = me)
$$;

create function internal.paired_couple(me uuid) returns public.couple_spaces
language plpgsql stable security definer set search_path = public as $$
declare
  c couple_spaces := internal.live_couple(me);
begin
  if c.id is null or c.status <> 'paired' then
    perform internal.refuse('not paired', 'PT409');
  end if;
  return c;
end $$;

create function internal.couple_state(me uuid) returns jsonb
language plpgsql stable security definer set search_path = public as $$
declare
  c couple_spaces := internal.live_couple(me);
  partner uuid;
  today date := (now() at time zone 'UTC')::date;
begin
  if c.id is null then
    return jsonb_build_object('items', '[]'::jsonb, 'anniversaries', '[]'::jsonb);
  end if;
  partner := case when c.inviter_id = me then c.partner_id else c.inviter_id end;
  return jsonb_strip_nulls(jsonb_build_object(
    'space', jsonb_build_object('id', c.id, 'paired', c.status = 'paired', 'status', c.status,
      'inviteCode', case when c.status = 'open' and c.invite_expires_at > now() then c.invite_code end),
    'partner', case when partner is not null then jsonb_build_object('id', partner,
      'displayName', (select display_name from profiles where id = partner)) end,
    'partnerPeriod', null,
    'myStatus', (select jsonb_build_object('day', s.day, 'mood', s.mood, 'done', s.done, 'total', s.total)
      from couple_statuses s where s.space_id = c.id and s.user_id = me and s.day >= today - 1
      order by s.day desc limit 1),
    'partnerStatus', (select jsonb_build_object('day', s.day, 'mood', s.mood, 'done', s.done, 'total', s.total)
      from couple_statuses s where s.space_id = c.id and s.user_id = partner and s.day >= today - 1
      order by s.day desc limit 1),
    'nudgesReceived', (select count(*) from couple_nudges n
      where n.space_id = c.id and n.sender_id = partner and n.created_at > now() - interval '1 day'),
    'lastNudgeAt', (select internal.iso(max(n.created_at)) from couple_nudges n
      where n.space_id = c.id and n.sender_id = partner)
  )) || jsonb_build_object(
    'items', coalesce((select jsonb_agg(jsonb_build_object('id', i.id, 'title', i.title, 'done', i.done,
        'templateKey', i.template_key) order by i.created_at) from couple_items i where i.space_id = c.id), '[]'),
    'anniversaries', coalesce((select jsonb_agg(a.payload || jsonb_build_object('id', a.id)
        order by a.payload ->> 'date', a.created_at) from couple_anniversaries a where a.space_id = c.id), '[]'));
end $$;

create function public.couple_get_state() returns jsonb
language sql stable security definer set search_path = public as $$
  select internal.couple_state(internal.me())
$$;

create function public.couple_create_invite() returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.live_couple(me);
begin
  if c.status = 'paired' then
    perform internal.refuse('already paired', 'PT409');
  end if;
  if c.id is null then
    insert into couple_spaces (inviter_id) values (me) returning * into c;
  end if;
  update couple_spaces set invite_code = internal.random_code(8),
      invite_expires_at = now() + interval '7 days'
    where id = c.id;
  return internal.couple_state(me);
end $$;

create function public.couple_request_join(p_code text) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  mine couple_spaces := internal.live_couple(me);
  c couple_spaces;
begin
  if mine.status = 'paired' then
    perform internal.refuse('already paired', 'PT409');
  end if;
  select * into c from couple_spaces
    where invite_code = upper(btrim(coalesce(p_code, ''))) and status = 'open' and invite_expires_at > now();
  if not found then
    perform internal.refuse('invite code not found or expired', 'PT404');
  end if;
  if c.inviter_id = me then
    perform internal.refuse('this is your own invite code');
  end if;
  if internal.blocked(me, c.inviter_id) then
    perform internal.refuse('not allowed', '42501');
  end if;
  delete from couple_spaces where id = mine.id;
  update couple_spaces set partner_id = me, status = 'paired', paired_at = now(), invite_code = null
    where id = c.id;
  return internal.couple_state(me);
end $$;

create function public.couple_leave() returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.live_couple(me);
begin
  if c.id is null then
    perform internal.refuse('no couple space', 'PT409');
  end if;
  update couple_spaces set status = 'ended', ended_at = now(), invite_code = null where id = c.id;
  return internal.couple_state(me);
end $$;

-- A miss-you nudge to the partner: at most one a minute.
create function public.couple_send_nudge() returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.paired_couple(me);
begin
  if internal.blocked(c.inviter_id, c.partner_id) then
    perform internal.refuse('not allowed', '42501');
  end if;
  if exists (select 1 from couple_nudges where space_id = c.id and sender_id = me
      and created_at > now() - interval '1 minute') then
    perform internal.refuse('nudged a moment ago', 'PT429');
  end if;
  insert into couple_nudges (space_id, sender_id) values (c.id, me);
  return internal.couple_state(me);
end $$;

-- Today's status for the partner. `p_is_pro` is what the client believes; it unlocks nothing.
create function public.couple_publish_status(p_day date, p_mood text, p_done integer,
  p_total integer, p_is_pro boolean default false, p_locale text default null)
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.paired_couple(me);
  today date := (now() at time zone 'UTC')::date;
begin
  if p_day is null or p_day not between today - 1 and today + 1 then
    perform internal.refuse('the day must be today');
  end if;
  insert into couple_statuses (space_id, user_id, day, mood, done, total, locale)
    values (c.id, me, p_day, coalesce(nullif(btrim(p_mood), ''), '😊'), coalesce(p_done, 0),
      coalesce(p_total, 0), p_locale)
    on conflict (space_id, user_id, day) do update set mood = excluded.mood, done = excluded.done,
      total = excluded.total, locale = excluded.locale, updated_at = now();
  return internal.couple_state(me);
end $$;

create function public.couple_upsert_anniversary(p_id uuid, p_payload jsonb) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.paired_couple(me);
begin
  if exists (select 1 from couple_anniversaries where id = p_id and space_id <> c.id) then
    perform internal.refuse('anniversary not found', 'PT404');
  end if;
  insert into couple_anniversaries (id, space_id, payload) values (p_id, c.id, internal.dated_event(p_payload))
    on conflict (id) do update set payload = excluded.payload;
  return internal.couple_state(me);
end $$;

create function public.couple_delete_anniversary(p_id uuid) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.paired_couple(me);
begin
  delete from couple_anniversaries where id = p_id and space_id = c.id;
  return internal.couple_state(me);
end $$;

create function public.couple_add_items(p_titles text[], p_template_keys text[] default null)
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.paired_couple(me);
begin
  if (select count(*) from couple_items where space_id = c.id) + cardinality(p_titles) > 500 then
    perform internal.refuse('a list holds at most 500 entries', 'PT409');
  end if;
  insert into couple_items (space_id, title, template_key, created_by)
    select c.id, t, p_template_keys[n], me
    from unnest(internal.titles(p_titles)) with ordinality u(t, n) order by n;
  return internal.couple_state(me);
end $$;

create function public.couple_update_item(p_id uuid, p_title text default null, p_done boolean default null)
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.paired_couple(me);
begin
  if p_title is not null and length(btrim(p_title)) not between 1 and 200 then
    perform internal.refuse('a title has 1 to 200 characters');
  end if;
  update couple_items set title = coalesce(btrim(p_title), title), done = coalesce(p_done, done)
    where id = p_id and space_id = c.id;
  if not found then
    perform internal.refuse('entry not found', 'PT404');
  end if;
  return internal.couple_state(me);
end $$;

create function public.couple_delete_item(p_id uuid) returns jsonb
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  c couple_spaces := internal.paired_couple(me);
begin
  delete from couple_items where id = p_id and space_id = c.id;
  return internal.couple_state(me);
end $$;

do $$
declare
  f text;
begin
  for f in select p.oid::regprocedure::text from pg_proc p
    where p.pronamespace = 'public'::regnamespace
      and (p.proname like 'group\_%' or p.proname like 'couple\_%') loop
    execute format('grant execute on function %s to authenticated', f);
  end loop;
end $$;
