namespace coinfold::text_io {}
