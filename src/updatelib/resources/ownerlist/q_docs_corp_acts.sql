create or replace view q_docs_corp_acts as
select d.doc_id,
       d.doc_date,
       d.doc_type,
       case when d.doc_type = 'CORPACT' then q.doc_status else d.doc_status end as doc_status,
       d.keep_status,
       d.doc_num
from documents d
left join q_corp_acts q on q.doc_id = d.doc_id
