-- The sort columns of these lists come with their list queries.
update
  doc_list_columns
set
  sort_column = null
where
  doc_category_id in (select doc_category_id from doc_categories
                      where code in ('rpzMessages', 'rpzDocs', 'RPZDocFlow', 'kvbReportDepoOrders',
                                     'kvbReportInfoRequests', 'kvbReports'))
go
