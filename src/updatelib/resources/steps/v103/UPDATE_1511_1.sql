-- Settings in control, written by name: the value always, the description
-- only when one is given.
drop procedure if exists p_set_db_param(varchar, varchar, varchar, varchar)
go
create procedure p_set_db_param(systemid varchar(12), varname varchar(30), varvalue varchar(254),
                                description varchar(100) default null)
language plpgsql as $$
begin
  update control c
     set varvalue = p_set_db_param.varvalue,
         description = case when coalesce(p_set_db_param.description, '') = '' then c.description
                            else p_set_db_param.description end
   where c.systemid = p_set_db_param.systemid and c.varname = p_set_db_param.varname;
  if not found then
    insert into control (systemid, varname, varvalue, description)
      values (p_set_db_param.systemid, p_set_db_param.varname, p_set_db_param.varvalue, p_set_db_param.description);
  end if;
end $$
go
grant execute on procedure p_set_db_param(varchar, varchar, varchar, varchar) to public
go
-- The other program that shares the database reports its version as text; the
-- answer compares the schema version it needs (stored) with the major number
-- of its own: 1 when the stored one is greater, -1 when smaller, 0 when equal.
do $$
declare
  r record;
begin
  for r in select p.oid::regprocedure as sig, p.prokind from pg_proc p
           where p.pronamespace = current_schema()::regnamespace and p.proname = 'p_check_vlem_version' loop
    if r.prokind = 'p' then
      execute format('drop procedure %s', r.sig);
    else
      execute format('drop function %s', r.sig);
    end if;
  end loop;
end $$
go
create procedure p_check_vlem_version(app_version varchar(100), inout IsUpdate integer default null)
language plpgsql as $$
declare
  stored_text text;
  stored integer := 1;
  given integer := 0;
  major text;
begin
  call p_set_db_param('SYS', 'VLEM_APP_VERSION', app_version, 'версия ПО "ВЛЕМ"');
  select varvalue into stored_text from control where systemid = 'SYS' and varname = 'VLEM_SCHEMA_VERSION';
  if stored_text is not null and trim(stored_text) ~ '^[+-]?[0-9]{1,9}$' then
    stored := cast(trim(stored_text) as integer);
  end if;
  major := split_part(coalesce(app_version, ''), '.', 1);
  if trim(major) ~ '^[+-]?[0-9]{1,9}$' then
    given := cast(trim(major) as integer);
  end if;
  IsUpdate := case when stored > given then 1 when stored < given then -1 else 0 end;
end $$
go
grant execute on procedure p_check_vlem_version(varchar, integer) to public
go
