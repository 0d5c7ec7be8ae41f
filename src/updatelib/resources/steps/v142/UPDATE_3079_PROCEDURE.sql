-- Adds a system message of a known type for a known user, in the format TEXT
-- or HTML. The four-argument form of older programs writes TEXT.
drop function if exists p_add_system_message(char, integer, varchar, text)
go
drop function if exists p_add_system_message(char, integer, varchar, text, varchar)
go
create function p_add_system_message(
  p_sm_type       char(1),
  p_user_id       integer,
  p_computer_name varchar(30),
  p_description   text,
  p_format        varchar(4) default 'TEXT')
returns void
language plpgsql
as $$
begin
  if not exists (select 1 from system_message_types where sm_type = p_sm_type) then
    raise exception using message = format('Неизвестный тип системного сообщения %s.', p_sm_type);
  end if;
  if not exists (select 1 from s_users where user_id = p_user_id) then
    raise exception using message = format('Неизвестный идентификатор пользователя %s.', p_user_id);
  end if;
  if p_format is null or upper(p_format) not in ('TEXT', 'HTML') then
    raise exception using message = format('Неизвестный формат сообщения %s.', p_format);
  end if;
  insert into system_messages (create_date, sm_type, user_id, computer_name, description, message_format)
    values (localtimestamp(3), p_sm_type, p_user_id, p_computer_name, p_description, p_format);
end;
$$
go
grant execute on function p_add_system_message(char, integer, varchar, text, varchar) to public
go
