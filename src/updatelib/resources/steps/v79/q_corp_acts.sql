create view q_corp_acts as
select d.doc_id,
       d.doc_date,
       d.keep_status,
       to_char(ca.finish_dat, 'DD.MM.YYYY') || ' ' || ca.tfinish_da as finish_date,
       case when ca.transf_pro = 'Y' then 'Да' else 'Нет' end as transf_pro_desc,
       case ca.provision
         when 'M' then 'Обязательно'
         when 'C' then 'Обязательно по некоторым категориям клиентов'
         when 'O' then 'Не обязательно'
         else 'Не требуется'
       end as provision_desc,
       case
         when d.doc_status not in ('OLNEW', 'OLPROGRESS') then d.doc_status
         when current_date < ca.cfinish_dat::date then d.doc_status
         when current_date = ca.cfinish_dat::date and localtimestamp < current_date + ca.ctfinish_da::time then 'OLDELAY'
         else 'OLEXPIRE'
       end as doc_status,
       d.doc_read
from ol_corp_actions ca
join documents d on d.doc_id = ca.doc_id
