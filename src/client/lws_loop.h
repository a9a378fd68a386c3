// libwebsockets on a libev loop of our own (epoll here), where libwebsockets' libev plugin is
// installed; elsewhere on libwebsockets' own poll().
#pragma once

struct ev_loop;
struct lws_context;
struct lws_context_creation_info;

// Creates the context on a new libev loop, set in `loop`, which the caller runs and destroys
// after the context; where that fails, an ordinary context and a null `loop`. Null when
// neither can be made.
lws_context* CreateContextOnLibev(const lws_context_creation_info& info, struct ev_loop*& loop);
