-- The exchange lock is split into sending and receiving, each in the
-- background and by hand, and a session's lock records the program's folder.
delete from lock_rel where 'RECEIVE_SEND' in (attempt_lock, block_lock)
go
delete from locks where lock_type = 'RECEIVE_SEND'
go
delete from lock_types where lock_type = 'RECEIVE_SEND'
go
delete from lock_rel where attempt_lock = 'AUTO_IE' and block_lock = 'AUTO_IE'
go
-- A lock kind that is there keeps its relations as they are: they are only
-- written together with the kind.
do $$
declare
  kind record;
begin
  for kind in
    select t.n, t.lock_type, t.name, t.attempt_name, t.block_name, t.rel
    from (values
      (1, 'ONLINE_SEND', 'Фоновая отправка', 'запустить фоновую отправку', 'работает фоновая отправка',
       array[['ONLINE_SEND', 'ONLINE_SEND']]),
      (2, 'ONLINE_RCV', 'Фоновый прием', 'запустить фоновый прием', 'работает фоновый прием',
       array[['ONLINE_RCV', 'ONLINE_RCV']]),
      (3, 'SENDER', 'Отправка документов', 'отправить документы', 'происходит отправка документов',
       array[['SENDER', 'SENDER'], ['SENDER', 'PARAM'], ['SENDER', 'ONLINE'], ['ONLINE', 'SENDER'], ['PARAM', 'SENDER']]),
      (4, 'RECEIVER', 'Получение документов', 'получить документы', 'происходит получение документов',
       array[['RECEIVER', 'RECEIVER'], ['RECEIVER', 'PARAM'], ['RECEIVER', 'ONLINE'], ['ONLINE', 'RECEIVER'],
             ['PARAM', 'RECEIVER']])) as t(n, lock_type, name, attempt_name, block_name, rel)
    order by t.n
  loop
    if not exists (select 1 from lock_types where lock_type = kind.lock_type) then
      insert into lock_types (lock_type, name, attempt_name, block_name)
        values (kind.lock_type, kind.name, kind.attempt_name, kind.block_name);
      for i in 1 .. array_length(kind.rel, 1) loop
        insert into lock_rel (attempt_lock, block_lock) values (kind.rel[i][1], kind.rel[i][2]) on conflict do nothing;
      end loop;
    end if;
  end loop;
end $$
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'locks' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'path' and att.attnum > 0 and not att.attisdropped) then
    alter table locks add path varchar(255) null;
  end if;
end $$
go
-- The export and import semaphores start from the common one of the automatic
-- exchange (null when there is none); a row that is there keeps its value.
insert into control (systemid, varname, varvalue, description)
select 'SYS', v.varname, (select c.varvalue from control c where c.systemid = 'SYS' and c.varname = 'AUTOIESEMAPHOREFILE'),
       v.description
from (values (1, 'AUTOEXPORTSEMAPHOREFILE', 'Файл - семафор авто экспорта'),
             (2, 'AUTOIMPORTSEMAPHOREFILE', 'Файл - семафор авто импорта')) as v(n, varname, description)
where not exists (select 1 from control c where c.systemid = 'SYS' and c.varname = v.varname)
order by v.n
go
