-- The background sending of one document: while a document is being sent in
-- the background, editing it and a second background sending are refused.
do $$
begin
  if not exists (select 1 from lock_types where lock_type = 'ONL_SEND_DOC') then
    insert into lock_types (lock_type, name, attempt_name, block_name)
      values ('ONL_SEND_DOC', 'Фоновая отправка документа', 'запустить фоновую отправку документа',
              'работает фоновая отправка документа');
    insert into lock_rel (attempt_lock, block_lock) values ('DOC_EDIT', 'ONL_SEND_DOC');
    insert into lock_rel (attempt_lock, block_lock) values ('ONL_SEND_DOC', 'ONL_SEND_DOC');
  end if;
end $$
go
