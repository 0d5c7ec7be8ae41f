-- Longer section type descriptions; a shorter declared length would cut no
-- text: a value that does not fit makes the change fail.
do $$
begin
  if coalesce((select character_maximum_length from information_schema.columns where table_schema = current_schema()
               and table_name = 'section_types' and column_name = 'description'), 0) <> 100 then
    alter table section_types alter column description type varchar(100);
  end if;
end $$
go
