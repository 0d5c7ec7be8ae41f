-- The internal reference book "Право переопределения даты исполнения".
do $$
begin
  if not exists (select 1 from pg_class rel
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'right_to_override_execution_date'
                     and rel.relkind in ('r', 'v', 'f', 'p')) then
    create table right_to_override_execution_date (
      execution_right_code varchar(1) not null,
      execution_right_name varchar(30) not null,
      constraint pk_right_to_override_execution_date_code primary key (execution_right_code)
    );
    insert into right_to_override_execution_date (execution_right_code, execution_right_name) values
      ('1', 'только Кредитор'),
      ('2', 'только Заемщик'),
      ('3', 'обе стороны'),
      ('4', 'только встречными поручениями');
  end if;
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'right_to_override_execution_date'
                 and att.attname = 'execution_right_name'
                 and information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                     information_schema._pg_truetypmod(att.*, typ.*)) < 30
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table right_to_override_execution_date alter column execution_right_name type varchar(30);
    alter table right_to_override_execution_date alter column execution_right_name drop not null;
  end if;
  update right_to_override_execution_date set execution_right_name = 'только встречными поручениями'
   where execution_right_code = '4' and execution_right_name = 'ни одна из сторон';
end $$
go
