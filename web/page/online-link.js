// A link to a room (http://HOST:PORT/#CODE) opens the online page, which joins it; a link to
// watch one (#watch=CODE) opens it to watch.
'use strict';
if (/^#(watch=)?[A-HJ-KM-NP-Z2-9]{6}$/i.test(location.hash)) location.replace('online.html' + location.hash);
