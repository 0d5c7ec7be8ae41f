-- The corporate actions with their document type, deadline state and the
-- provision required of their rests of type 1.
create view q_corp_acts as
select d.doc_id, d.doc_type, d.doc_date, d.keep_status, d.doc_read,
       to_char(ca.finish_dat, 'DD.MM.YYYY') || ' ' || ca.tfinish_da as finish_date,
       case when ca.transf_pro = 'Y' then 'Да' else 'Нет' end as transf_pro_desc,
       coalesce(p.provision_desc, 'Не требуется') as provision_desc,
       case when d.doc_status in ('OLNEW', 'OLPROGRESS') then
              case when current_date < cast(ca.cfinish_dat as date) then d.doc_status
                   when current_date = cast(ca.cfinish_dat as date)
                        and localtimestamp < cast(ca.cfinish_dat as date) + cast(ca.ctfinish_da as time) then 'OLDELAY'
                   else 'OLEXPIRE' end
            else d.doc_status end as doc_status
  from documents d
  inner join ol_corp_actions ca on ca.doc_id = d.doc_id
  left join (select r.corp_action_id,
                    case when bool_and(coalesce(upper(r.provision) = 'M', false)) then 'Обязательно'
                         when bool_or(upper(r.provision) in ('M', 'C')) then 'Обязательно по некоторым кат.клиентов/счетам'
                         when bool_or(upper(r.provision) = 'O') then 'Не обязательно'
                    end as provision_desc
               from ol_corp_action_rests r
              where r.rest_type = '1'
              group by r.corp_action_id) p on p.corp_action_id = ca.corp_action_id
