-- Read-only views of orders, reports and the status history of documents for
-- programs that read the database from outside.
drop view if exists v_ui_orders
go
create view v_ui_orders as
select d.doc_id, d.doc_num, d.doc_date, d.doc_type, dt.description as doc_type_desc,
       d.doc_status, ds.description as doc_status_desc,
       d.keep_status, ks.description as keep_status_desc,
       od.order_type_id, oc.order_name,
       o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, o.execute_dt, o.expirat_dt,
       o.reg_n, o.reg_dt, o.rejected
  from documents d
  inner join doc_types dt on dt.doc_type = d.doc_type
  inner join doc_status ds on ds.doc_status = d.doc_status
  inner join doc_keep_status ks on ks.keep_status = d.keep_status
  inner join orders o on o.doc_id = d.doc_id
  inner join order_descriptors od on od.order_desc_id = o.order_desc_id
  inner join order_codes oc on oc.order_type_id = od.order_type_id
go
drop view if exists v_ui_reports
go
create view v_ui_reports as
select r.doc_id, r.maker_code, r.order_doc_id, r.order_reg_date_sgd, r.order_reg_no, r.order_reg_no_sgd,
       r.order_t_id, r.order_t_n, r.out_form, r.person_code, r.reciv_code, r.reference, r.report_id, r.sec_code
  from reports r
  inner join documents d on d.doc_id = r.doc_id
go
drop view if exists v_ui_doc_status_history
go
create view v_ui_doc_status_history as
select l.doc_id, l.event_id, l.event_time, u.user_code, u.user_name,
       p1.doc_status as from_doc_status_code, p1.description as from_doc_status_desc,
       p2.doc_status as to_doc_status_code, p2.description as to_doc_status_desc
  from s_change_log l
  inner join s_users u on u.user_id = l.user_id
  inner join doc_status p1 on p1.doc_status = l.p1
  inner join doc_status p2 on p2.doc_status = l.p2
 where l.event_id = 'CHANGESTATUS'
union all
select l.doc_id, l.event_id, l.event_time, u.user_code, u.user_name,
       p1.keep_status, p1.description,
       p2.keep_status, p2.description
  from s_change_log l
  inner join s_users u on u.user_id = l.user_id
  inner join doc_keep_status p1 on p1.keep_status = l.p1
  inner join doc_keep_status p2 on p2.keep_status = l.p2
 where l.event_id = 'CHNGKEEPSTAT'
union all
select l.doc_id, l.event_id, l.event_time, u.user_code, u.user_name,
       a.doc_status, a.description,
       a.doc_status, a.description
  from s_change_log l
  inner join s_users u on u.user_id = l.user_id
  inner join doc_status a on a.doc_status = 'AGREED'
 where l.event_id = 'AGREED'
