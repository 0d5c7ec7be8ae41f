create or replace view q_corp_acts as
select d.doc_id,
       d.keep_status,
       to_char(a.finish_dat, 'DD.MM.YYYY') || ' ' || a.tfinish_da as finish_date,
       case when a.transf_pro = 'Y' then 'Да' else 'Нет' end as transf_pro_desc,
       case a.provision when 'M' then 'Обязательно' when 'O' then 'Не обязательно' else 'Не требуется' end as provision_desc,
       case
         when d.doc_status = 'OLFINISH' then d.doc_status
         when current_date < a.finish_dat::date then d.doc_status
         when current_date = a.finish_dat::date and to_char(localtimestamp, 'HH24:MI:SS') < a.tfinish_da then 'OLDELAY'
         else 'OLEXPIRE'
       end as doc_status
from ol_corp_actions a
join documents d on d.doc_id = a.doc_id
