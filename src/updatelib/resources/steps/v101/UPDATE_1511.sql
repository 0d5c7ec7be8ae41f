-- The lock engine of the tables locks, lock_types and lock_rel, the system
-- messages and the checks of the user and of the schema version of the
-- companion program.
--
-- Deciding a lock: every attempt takes the transaction-level advisory lock
-- 1514490964 (the key the workstation's plain-SQL engine takes as well) before
-- it writes its row and looks for blockers, and holds it until its own commit.
-- So of two racing attempts the later one always sees the earlier one's
-- committed row, and two locks that exclude each other are never both granted.
-- A new row's create_date is later than every row already there; rows of equal
-- age (written without this protocol) are ordered by lock_id.

-- Takes a lock for the user on the computer. An empty parameter counts as none;
-- a NULL lock id gets a new GUID. Refused: raises "Невозможно установить
-- блокировку с типом <type>." with SQLSTATE lock_not_available, and the call's
-- transaction, with the new row, is rolled back. Granted: commits. It ends the
-- transaction either way, so it is called with CALL outside any transaction block.
create procedure p_lck_add(
  inout p_lock_id varchar(36),
  p_lock_type     varchar(12),
  p_user_id       integer,
  p_pc_name       varchar(255),
  p_param         varchar(255) default null)
language plpgsql
as $$
declare
  v_date timestamp(3);
begin
  if p_param = '' then
    p_param := null;
  end if;
  if p_lock_id is null then
    p_lock_id := upper(gen_random_uuid()::text);
  end if;
  if not exists (select 1 from lock_types where lock_type = p_lock_type) then
    raise exception using message = format('Тип блокировки не найден в справочнике %s.', p_lock_type);
  end if;
  if not exists (select 1 from s_users where user_id = p_user_id) then
    raise exception using message = format('Неизвестный идентификатор польователя %s.', p_user_id);
  end if;

  perform pg_advisory_xact_lock(1514490964);
  v_date := greatest(localtimestamp(3), (select max(create_date) + interval '1 millisecond' from locks));
  insert into locks (lock_id, lock_type, user_id, pc_name, param, create_date)
    values (p_lock_id, p_lock_type, p_user_id, p_pc_name, p_param, v_date);

  if exists (select 1
               from locks l
               join lock_rel r on r.block_lock = l.lock_type
              where r.attempt_lock = p_lock_type
                and (l.user_id is distinct from p_user_id or l.pc_name is distinct from p_pc_name)
                and (l.create_date < v_date or (l.create_date = v_date and l.lock_id < p_lock_id))
                and (p_param is null or coalesce(l.param, '') = p_param)) then
    p_lock_id := '';
    raise exception using message = format('Невозможно установить блокировку с типом %s.', p_lock_type),
                          errcode = 'lock_not_available';
  end if;
  commit;
end;
$$
go
grant execute on procedure p_lck_add(varchar, varchar, integer, varchar, varchar) to public
go

-- Removes one lock.
create function p_lck_delete_lock(p_lock_id varchar(36))
returns void
language sql
as $$
  delete from locks where lock_id = p_lock_id;
$$
go
grant execute on function p_lck_delete_lock(varchar) to public
go

-- Removes every lock of the user on the computer.
create function p_lck_delete_user_lock(p_user_id integer, p_pc_name varchar(255))
returns void
language sql
as $$
  delete from locks where user_id = p_user_id and pc_name = p_pc_name;
$$
go
grant execute on function p_lck_delete_user_lock(integer, varchar) to public
go

-- The locks of the kinds that block the attempted kind (lock_rel), held by
-- another user or computer, with the same parameter when one is given (NULL read
-- as empty); oldest first.
create function p_lck_blocked_lock(
  p_attempt_lock varchar(12),
  p_user_id      integer,
  p_pc_name      varchar(255),
  p_param        varchar(255) default null)
returns setof locks
language sql
stable
as $$
  select l.*
    from locks l
   where l.lock_type in (select r.block_lock from lock_rel r where r.attempt_lock = p_attempt_lock)
     and (l.user_id is distinct from p_user_id or l.pc_name is distinct from p_pc_name)
     and (nullif(p_param, '') is null or coalesce(l.param, '') = p_param)
   order by l.create_date, l.lock_id;
$$
go
grant execute on function p_lck_blocked_lock(varchar, integer, varchar, varchar) to public
go

-- Writes a system message of a known type for a known user.
create function p_add_system_message(
  p_sm_type       char(1),
  p_user_id       integer,
  p_computer_name varchar(30),
  p_description   text)
returns void
language plpgsql
as $$
begin
  if not exists (select 1 from system_message_types where sm_type = p_sm_type) then
    raise exception using message = format('Неизвестный тип системного сообщения %s.', p_sm_type);
  end if;
  if not exists (select 1 from s_users where user_id = p_user_id) then
    raise exception using message = format('Неизвестный идентификатор польователя %s.', p_user_id);
  end if;
  insert into system_messages (create_date, sm_type, user_id, computer_name, description)
    values (localtimestamp(3), p_sm_type, p_user_id, p_computer_name, p_description);
end;
$$
go
grant execute on function p_add_system_message(char, integer, varchar, text) to public
go

-- The user of the session: the login name (the workstation's user setting, else
-- the database login) without its domain, the text after the first backslash,
-- looked up in s_users; -1 when there is no such user.
create function p_check_zelt_user(out user_id integer)
language sql
stable
as $$
  select coalesce(
           (select u.user_id
              from s_users u
             where u.user_code = (select case when strpos(n, E'\\') > 0 then substr(n, strpos(n, E'\\') + 1) else n end
                                    from (select f_current_user_code()::text as n) login)
             order by u.user_id
             limit 1),
           -1);
$$
go
grant execute on function p_check_zelt_user() to public
go

-- Compares the companion program's version with the one the database is made
-- for (control SYS/VLEM_SCHEMA_VERSION, 1 when missing or not a number):
-- 1 when the database's is higher, -1 when lower, 0 when equal.
create function p_check_vlem_version(app_version integer, out IsUpdate integer)
language plpgsql
stable
as $$
declare
  v_text   text;
  v_stored numeric := 1;
begin
  select c.VarValue into v_text from control c where c.systemid = 'SYS' and c.varname = 'VLEM_SCHEMA_VERSION';
  if v_text ~ '^\s*[+-]?[0-9]{1,9}\s*$' then
    v_stored := trim(v_text)::numeric;
  end if;
  IsUpdate := sign(v_stored - app_version)::integer;
end;
$$
go
grant execute on function p_check_vlem_version(integer) to public
