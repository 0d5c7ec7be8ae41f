-- The pledgee's identity documents, phones and e-mail addresses of an owner
-- list, each as text lines for the print query. A line that cannot be made
-- (a missing value) is left out; the others stay.
drop function if exists f_get_emails_to_row(integer)
go
create function f_get_emails_to_row(Block_id integer) returns varchar(4000)
language sql stable as $$
  select coalesce(string_agg(e.email || chr(10), '' order by e.email_id), '')::varchar(4000)
  from pg_emails e
  where e.ol_blocked_id = Block_id
$$
go
drop function if exists f_get_ident_docs_to_row(integer)
go
create function f_get_ident_docs_to_row(Block_id integer) returns varchar(4000)
language sql stable as $$
  select coalesce(string_agg(l.line, '' order by l.line), '')::varchar(4000)
  from (select distinct
          'Идентификатор лица: ' || d.doc_id || chr(10) ||
          'Тип идентификатора: ' || d.id_type ||
          case
            when d.id_type = 'OTHR' then '- ' || d.narrative
            else case when coalesce(p.display_value, '') <> '' then '- ' end || p.display_value
          end || chr(10) as line
        from pg_ident_docs d
        left join v_partad_dicts_all_version p on p.partad_dict_id = 'IDTP' and p.partad_code = d.id_type
        where d.ol_blocked_id = Block_id) l
$$
go
drop function if exists f_get_phones_to_row(integer)
go
create function f_get_phones_to_row(Block_id integer) returns varchar(4000)
language sql stable as $$
  select coalesce(string_agg(ph.phone_num || ' (' || p.display_value || ')' || chr(10), '' order by ph.phone_id), '')::varchar(4000)
  from phones ph
  left join v_partad_dicts_all_version p on p.partad_dict_id = 'PHNE' and p.partad_code = ph.phone_type
  where ph.person_id = Block_id and ph.person_type = 'PL'
$$
go
