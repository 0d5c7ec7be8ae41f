create or replace view q_corp_act_docs_status as
select d.doc_id,
       case when q.doc_id is not null then q.doc_status else d.doc_status end as doc_status
from documents d
left join q_corp_acts q on q.doc_id = d.doc_id
