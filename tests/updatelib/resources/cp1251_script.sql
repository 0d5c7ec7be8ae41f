select 'Протокол' as caption
