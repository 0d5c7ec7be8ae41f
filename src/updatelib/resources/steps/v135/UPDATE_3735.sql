-- The name of a report type in the report settings of order 97, and the flag
-- that hides a document-type code from the pick lists of the directories
-- (every code that is there stays in use).
do $$
begin
  if f_column_exists('o97_report_config', 'report_type_code_name') = 0 then
    alter table o97_report_config add column report_type_code_name varchar(80);
  end if;
  if f_column_exists('doc_type_code_reference', 'in_use') = 0 then
    alter table doc_type_code_reference add column in_use varchar(1) not null
      constraint df_doc_type_code_reference_in_use default 'Y'
      constraint chk_doc_type_code_reference_in_use check (in_use in ('N', 'Y'));
  end if;
end $$
go
