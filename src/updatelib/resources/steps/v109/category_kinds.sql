-- The document types and codes of the categories that the catalog's refresh
-- makes after the codes were given: orders, order templates, reports,
-- invoices and lists of electronic documents. A link that is there stays.
insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
select distinct c.doc_category_id, r.rec_id
from doc_categories c
cross join doc_type_code_reference r
where (
     (c.code = 'kvbOrders' and r.doc_type = 'ORDER' and coalesce(r.order_type_id, '') not in ('42', '61', '62', '63'))
  or (c.code = 'kvbOrderTemplates' and r.doc_type = 'PATTERN')
  or (c.code = 'kvbReports' and r.doc_type = 'REPORT'
      and coalesce(r.order_type_id, '') not in ('INV', 'ALK', 'ACN', 'ALR', 'HLD', 'DCR', 'CCK', 'LST'))
  or (c.code = 'kvbReportDepoOrders' and r.doc_type = 'REPORT'
      and (r.order_type_id between '0' and '4' or r.order_type_id between '5' and '9Z'))
  or (c.code = 'kvbReportInfoRequests' and r.doc_type = 'REPORT' and r.order_type_id between '4' and '5')
  or (c.code = 'kvbReportInvoices' and r.doc_type = 'REPORT'
      and r.order_type_id in ('INV', 'ALK', 'ACN', 'ALR', 'HLD', 'DCR', 'CCK'))
  or (c.code = 'kvbReportEDLists' and r.doc_type = 'REPORT' and r.order_type_id = 'LST'))
  and not exists (select 1 from doc_category_doc_type_codes l
                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
order by c.doc_category_id, r.rec_id
go
