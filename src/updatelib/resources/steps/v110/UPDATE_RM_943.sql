-- The status history of documents: status, keep-status, acceptance and read
-- changes, each with the user who made it. A log row whose user or status is
-- unknown is not shown.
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
union all
select l.doc_id, l.event_id, l.event_time, u.user_code, u.user_name,
       null::citext, null::varchar(120),
       l.p1::citext,
       (case l.p1 when 'Y' then 'Прочтено' when 'N' then 'Не прочтено' else 'Неизвестно' end)::varchar(120)
  from s_change_log l
  inner join s_users u on u.user_id = l.user_id
 where l.event_id = 'CHNGDOCREAD'
