-- Parcel sharing. An owner chooses recipients among their friends; each choice is a sharing
-- request that the friend accepts or declines:
--   none -> pending (owner chooses the friend) -> accepted (friend accepts) -> none (declined,
--   stopped by either side, or no longer chosen by the owner)
-- A published parcel is seen by its owner and by every recipient who accepted, until a day after
-- it was picked up. Marking it picked up needs the revision the caller saw, so two people cannot
-- overwrite each other. A withdrawn (retired) parcel is never published again under its task.

create table public.parcel_sharing_requests (
  id uuid primary key default gen_random_uuid(),
  owner_id uuid not null references auth.users on delete cascade,
  recipient_id uuid not null references auth.users on delete cascade,
  status text not null default 'pending' check (status in ('pending', 'accepted')),
  created_at timestamptz not null default now(),
  unique (owner_id, recipient_id),
  check (owner_id <> recipient_id)
);

create table public.shared_parcels (
  id uuid primary key default gen_random_uuid(),
  owner_id uuid not null references auth.users on delete cascade,
  source_task_id text not null check (length(source_task_id) between 1 and 255),
  owner_timezone text not null default 'UTC',
  codes jsonb not null,
  title text not null default '' check (length(title) <= 500),
  station text check (length(station) <= 500),
  location text check (length(location) <= 500),
  source text check (length(source) <= 500),
  origin text check (origin in ('clipboard', 'shortcut', 'share', 'notification', 'manual')),
  collected boolean not null default false,
  collector_id uuid references auth.users on delete set null,
  collected_at timestamptz,
  collected_date date,
  expires_at timestamptz,
  revision integer not null default 1,
  retired_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (owner_id, source_task_id)
);

alter table public.parcel_sharing_requests enable row level security;
alter table public.shared_parcels enable row level security;

create function internal.parcel_json(p public.shared_parcels) returns jsonb
language sql stable security definer set search_path = public as $$
  select jsonb_strip_nulls(jsonb_build_object('station', p.station, 'location', p.location,
      'source', p.source, 'origin', p.origin))
    || jsonb_build_object(
      'id', p.id, 'sourceTaskId', p.source_task_id, 'ownerId', p.owner_id,
      'ownerDisplayName', coalesce((select display_name from profiles where id = p.owner_id), ''),
      'collectorId', case when p.collected then p.collector_id end,
      'collectorDisplayName', case when p.collected then
        (select display_name from profiles where id = p.collector_id) end,
      'codes', p.codes, 'title', p.title, 'collected', p.collected, 'revision', p.revision,
      'createdAt', internal.iso(p.created_at), 'updatedAt', internal.iso(p.updated_at),
      'collectedAt', case when p.collected then internal.iso(p.collected_at) end,
      'expiresAt', case when p.collected then internal.iso(p.expires_at) end,
      'collectedDate', case when p.collected then to_char(p.collected_date, 'YYYY-MM-DD') end)
$$;

-- Whether `me` may see the parcels of `owner`.
create function internal.parcel_reader(me uuid, owner uuid) returns boolean
language sql stable security definer set search_path = public as $$
  select owner = me or (exists (select 1 from parcel_sharing_requests r
    where r.owner_id = owner and r.recipient_id = me and r.status = 'accepted')
    and not internal.blocked(me, owner))
$$;

create function public.get_parcel_sharing_snapshot(p_year integer default null,
  p_after text default null, p_limit integer default 100)
returns jsonb language plpgsql stable security definer set search_path = public as $$
declare
  me uuid := internal.me();
  page_size integer := least(greatest(coalesce(p_limit, 100), 1), 100);
  page jsonb;
  last_id text;
  more boolean;
begin
  with visible as (
    select p as parcel, p.id::text as key from shared_parcels p
    where p.retired_at is null and internal.parcel_reader(me, p.owner_id)
      and (not p.collected or p.expires_at > now())
      and (p_year is null or extract(year from p.created_at) = p_year)
      and (p_after is null or p.id::text > p_after)
    order by key
    limit page_size + 1
  ), numbered as (
    select parcel, key, row_number() over (order by key) as n from visible
  )
  select coalesce(jsonb_agg(internal.parcel_json(parcel) order by n) filter (where n <= page_size), '[]'),
    max(key) filter (where n <= page_size), count(*) > page_size
    into page, last_id, more
  from numbered;
  return jsonb_build_object(
    'consentVersion', 1,
    'parcels', page,
    'nextCursor', case when more then last_id end,
    'recipientIds', coalesce((select jsonb_agg(r.recipient_id order by r.recipient_id)
      from parcel_sharing_requests r where r.owner_id = me and r.status = 'accepted'), '[]'),
    'pendingRecipientIds', coalesce((select jsonb_agg(r.recipient_id order by r.recipient_id)
      from parcel_sharing_requests r where r.owner_id = me and r.status = 'pending'), '[]'),
    'incomingShares', coalesce((select jsonb_agg(jsonb_build_object('id', r.id, 'ownerId', r.owner_id,
        'ownerDisplayName', coalesce(pr.display_name, ''), 'status', r.status) order by r.created_at)
      from parcel_sharing_requests r left join profiles pr on pr.id = r.owner_id
      where r.recipient_id = me and not internal.blocked(me, r.owner_id)), '[]'));
end $$;

-- Publishes (or updates) the parcel of one of the caller's tasks; null when that task's parcel
-- was withdrawn before.
create function public.publish_shared_parcel(p_source_task_id text, p_owner_timezone text,
  p_payload jsonb)
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  codes jsonb := p_payload -> 'codes';
  zone text := coalesce((select name from pg_timezone_names where name = p_owner_timezone), 'UTC');
  p shared_parcels;
begin
  if jsonb_typeof(p_payload) is distinct from 'object' or jsonb_typeof(codes) is distinct from 'array'
    or jsonb_array_length(codes) not between 1 and 10
    or exists (select 1 from jsonb_array_elements(codes) c
      where jsonb_typeof(c) <> 'string' or btrim(c #>> '{}') = '' or length(c #>> '{}') > 80)
    or (select count(distinct c #>> '{}') from jsonb_array_elements(codes) c) <> jsonb_array_length(codes) then
    perform internal.refuse('a parcel needs 1 to 10 distinct codes of at most 80 characters');
  end if;
  select * into p from shared_parcels where owner_id = me and source_task_id = p_source_task_id;
  if found and p.retired_at is not null then
    return null;
  end if;
  insert into shared_parcels (owner_id, source_task_id, owner_timezone, codes, title, station,
      location, source, origin)
    values (me, p_source_task_id, zone, codes, coalesce(p_payload ->> 'title', ''),
      p_payload ->> 'station', p_payload ->> 'location', p_payload ->> 'source', p_payload ->> 'origin')
    on conflict (owner_id, source_task_id) do update set
      owner_timezone = excluded.owner_timezone, codes = excluded.codes, title = excluded.title,
      station = excluded.station, location = excluded.location, source = excluded.source,
      origin = excluded.origin, revision = shared_parcels.revision + 1, updated_at = now()
    returning * into p;
  return internal.parcel_json(p);
end $$;

create function public.retire_shared_parcel(p_source_task_id text) returns boolean
language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
begin
  insert into shared_parcels (owner_id, source_task_id, codes, retired_at)
    values (me, p_source_task_id, '[]', now())
    on conflict (owner_id, source_task_id) do update
      set retired_at = coalesce(shared_parcels.retired_at, now()), updated_at = now();
  return true;
end $$;

-- Picked up (or not) by the owner or a recipient, when the caller saw the current revision. A
-- picked-up parcel stays listed for a day.
create function public.set_shared_parcel_collected(p_parcel_id uuid, p_collected boolean,
  p_expected_revision integer)
returns jsonb language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  p shared_parcels;
begin
  select * into p from shared_parcels where id = p_parcel_id and retired_at is null for update;
  if not found or not internal.parcel_reader(me, p.owner_id) then
    perform internal.refuse('parcel not found', 'PT404');
  end if;
  if p.revision is distinct from p_expected_revision or p_collected is null then
    perform internal.refuse('the parcel changed meanwhile', 'PT409');
  end if;
  update shared_parcels set
      collected = p_collected,
      collector_id = case when p_collected then me end,
      collected_at = case when p_collected then now() end,
      collected_date = case when p_collected then (now() at time zone owner_timezone)::date end,
      expires_at = case when p_collected then now() + interval '1 day' end,
      revision = revision + 1,
      updated_at = now()
    where id = p.id returning * into p;
  return internal.parcel_json(p);
end $$;

-- The caller's recipients become exactly the given friends: new ones get a pending request,
-- ones no longer given are dropped. Answers the ids that already accepted.
create function public.request_parcel_sharing_recipients(p_recipient_ids uuid[])
returns uuid[] language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
  wanted uuid[] := array(select distinct r from unnest(coalesce(p_recipient_ids, '{}')) r
    where r <> me and internal.are_friends(me, r) and not internal.blocked(me, r));
begin
  if cardinality(coalesce(p_recipient_ids, '{}')) > 500 then
    perform internal.refuse('at most 500 recipients');
  end if;
  delete from parcel_sharing_requests where owner_id = me and recipient_id <> all (wanted);
  insert into parcel_sharing_requests (owner_id, recipient_id)
    select me, r from unnest(wanted) r on conflict do nothing;
  return array(select recipient_id from parcel_sharing_requests
    where owner_id = me and status = 'accepted' order by recipient_id);
end $$;

-- The recipient accepts a pending request, or declines or stops one; false when there is none.
create function public.respond_parcel_sharing_request(p_request_id uuid, p_accept boolean)
returns boolean language plpgsql security definer set search_path = public as $$
declare
  me uuid := internal.me();
begin
  if p_accept then
    update parcel_sharing_requests set status = 'accepted'
      where id = p_request_id and recipient_id = me and status = 'pending'
        and not internal.blocked(me, owner_id);
  else
    delete from parcel_sharing_requests where id = p_request_id and recipient_id = me;
  end if;
  return found;
end $$;

grant execute on function public.get_parcel_sharing_snapshot(integer, text, integer),
  public.publish_shared_parcel(text, text, jsonb), public.retire_shared_parcel(text),
  public.set_shared_parcel_collected(uuid, boolean, integer),
  public.request_parcel_sharing_recipients(uuid[]),
  public.respond_parcel_sharing_request(uuid, boolean) to authenticated;
