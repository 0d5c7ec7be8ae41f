-- The former module of trade-repository participants goes: its user group with
-- its members, its directory of clients with the rights on it, and its document
-- categories with their rights, code links, list columns and filters.
delete from s_group_members
 where group_id in (select g.group_id from s_groups g where g.group_name = 'Участники репозитарной деятельности');
delete from s_groups where group_name = 'Участники репозитарной деятельности';
delete from s_users_dictionaries_rights
 where dictionary_rec_id in (select d.rec_id from dictionaries d where d.code = 'RpzClients');
delete from dictionaries where code = 'RpzClients';
create temp table rpz_categories on commit drop as
  select c.doc_category_id from doc_categories c
   where c.code in ('RPZDocFlow', 'rpzRegistryContracts', 'rpzDocs', 'rpzMessages', 'rpzExtracts',
                    'rpzReportingPartyMessages', 'rpzPatterns');
delete from s_users_doc_categories_rights where doc_category_id in (select doc_category_id from rpz_categories);
delete from doc_category_doc_type_codes where doc_category_id in (select doc_category_id from rpz_categories);
delete from doc_list_columns where doc_category_id in (select doc_category_id from rpz_categories);
delete from doc_filters where doc_category in (select doc_category_id from rpz_categories);
delete from doc_categories where doc_category_id in (select doc_category_id from rpz_categories);
drop table rpz_categories;
