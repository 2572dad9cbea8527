-- Remote procedures, called as POST /rest/v1/rpc/<name> with the arguments as a JSON object.
-- Each one is declared here with its grant; a function without a grant cannot be called.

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
