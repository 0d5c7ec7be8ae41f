-- The retracted non-public execution report of format 3.7 is also a fair-value report.
insert into rpz2_ref_events_model (events_model_id, order_desc_id)
select em.id, d.order_desc_id
from (select min(v.order_desc_id) as order_desc_id
      from v_doc_version_xml v
      where v.version = '3.7' and v.xml_template_name = 'nonpublicExecutionReportRetracted'
        and v.order_type_id like 'CM%') d
  cross join (select min(id) as id from rpz2_events_model where code = 'kvbext:markToMarketValuation') em
where d.order_desc_id is not null and em.id is not null
  and not exists (select 1 from rpz2_ref_events_model r
                  where r.events_model_id = em.id and r.order_desc_id = d.order_desc_id)
go
