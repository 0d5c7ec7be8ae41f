-- What the user of the connection may see. The user is the active s_users row
-- whose code is the login name without its domain (the text after the first
-- backslash; a name without one counts whole); the workstation gives the login
-- name to the connection (f_current_user_code). An inactive user has no rights.

create or replace function p_check_zelt_user(out user_id integer)
language sql
stable
as $$
  select coalesce(
           (select u.user_id
              from s_users u
             where u.user_code = (select case when strpos(n, E'\\') > 0 then substr(n, strpos(n, E'\\') + 1) else n end
                                    from (select f_current_user_code()::text as n) login)
               and u.user_status = 'A'
             order by u.user_id
             limit 1),
           -1);
$$
go
grant execute on function p_check_zelt_user() to public
go
