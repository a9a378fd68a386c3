// poll() looks at every socket on every wake-up; libev's loop costs the same per message
// whatever the number of connections, which matters from a few hundred of them.
#include "client/lws_loop.h"

#include <ev.h>
#include <libwebsockets.h>

lws_context* CreateContextOnLibev(const lws_context_creation_info& info, struct ev_loop*& loop) {
  loop = ev_loop_new(EVFLAG_AUTO);
  if (loop) {
    void* foreignLoops[1] = {loop};
    lws_context_creation_info onLibev = info;
    onLibev.options |= LWS_SERVER_OPTION_LIBEV;
    onLibev.foreign_loops = foreignLoops;
    if (lws_context* context = lws_create_context(&onLibev)) return context;
    ev_loop_destroy(loop);
    loop = nullptr;
  }
  return lws_create_context(&info);
}
