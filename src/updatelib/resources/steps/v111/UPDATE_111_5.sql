-- The descriptor of every document: of its file document, its order, its
-- current transit row, its repository header or questionnaire, or its
-- repository message or questionnaire of the second generation.
drop view if exists doc_order_desc
go
create view doc_order_desc as
  select d.doc_id, d.doc_date, d.doc_type, d.doc_status, d.keep_status, d.doc_num, d.doc_read, d.user_created,
         coalesce(f.order_desc_id, o.order_desc_id, t.order_desc_id, rd.order_desc_id, ra.order_desc_id,
                  r2.order_desc_id, a2.order_desc_id) as order_desc_id
    from documents d
    left join document_file f on f.doc_id = d.doc_id
    left join orders o on o.doc_id = d.doc_id
    left join v_current_trzt_docs t on t.doc_id = d.doc_id
    left join repozit_docs rd on rd.doc_id = d.doc_id
    left join repozit_ankets ra on ra.doc_id = d.doc_id
    left join rpz2_docs r2 on r2.doc_id = d.doc_id
    left join rpz2_ankets a2 on a2.doc_id = d.doc_id
go
