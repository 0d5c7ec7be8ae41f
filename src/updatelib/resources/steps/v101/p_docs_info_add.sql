-- Records a piece of information of a document. With f_insert = 1 the current
-- row of that type (last_info 'Y') stops being current and a new current row
-- goes in; with 0 the current row takes the text and date, and a new current
-- row goes in only when there was none. The date is the given one, else now.
create function p_docs_info_add(
  doc_id    integer,
  info_type varchar(12),
  info_text varchar(255),
  f_insert  integer,
  info_date timestamp(3) default null)
returns void
language plpgsql
as $$
declare
  v_date timestamp(3) := coalesce(p_docs_info_add.info_date, localtimestamp(3));
  v_updated integer := 0;
begin
  if p_docs_info_add.f_insert = 1 then
    update docs_info i set last_info = 'N'
     where i.doc_id = p_docs_info_add.doc_id and i.info_type = p_docs_info_add.info_type and i.last_info = 'Y';
  else
    update docs_info i set info_text = p_docs_info_add.info_text, info_date = v_date
     where i.doc_id = p_docs_info_add.doc_id and i.info_type = p_docs_info_add.info_type and i.last_info = 'Y';
    get diagnostics v_updated = row_count;
  end if;
  if v_updated = 0 then
    insert into docs_info (doc_id, info_type, info_date, info_text, last_info)
      values (p_docs_info_add.doc_id, p_docs_info_add.info_type, v_date, p_docs_info_add.info_text, 'Y');
  end if;
end;
$$
go
grant execute on function p_docs_info_add(integer, varchar, varchar, integer, timestamp) to public
