-- The roles of a party in the repository's dictionary.
delete from rpz2_dicts where DICT_Name like 'party-role-type%'
go
insert into rpz2_dicts (Code, Sourse, Description, DICT_Name) values
  ('ALLD', 'KVB', 'Предоставление отчетности по всем видам договоров.', 'party-role-type(kvbrus)'),
  ('FxSwap', 'KVB', 'Предоставление отчетности по договорам валютного свопа.', 'party-role-type(kvbrus)'),
  ('REPO', 'KVB', 'Предоставление отчетности по договорам репо.', 'party-role-type(kvbrus)'),
  ('DLS4', 'KVB', 'Сведения, подлежащие обязательному включению в реестр договоров, заключенных на условиях генеральных соглашений со сроком исполнения менее чем 4 рабочих дня.', 'party-role-type(kvbrus)')
go
-- A print template may be archived.
alter table rpt_templates add column if not exists archived char(1) null default 'N'
go
-- The transform of repository types is no longer a print template; the links
-- that offered it are removed with it.
delete from rpt_rel_od where print_form_id = 201
   and exists (select 1 from rpt_templates where print_form_id = 201 and print_form = 'REPOZIT2_TYPES_TRANSFORM_v3_0')
go
delete from rpt_templates where print_form_id = 201 and print_form = 'REPOZIT2_TYPES_TRANSFORM_v3_0'
go
-- The message a repository message answers.
alter table rpz2_docs add column if not exists in_reply_to varchar(35)
go
