/* Events, keys and joysticks with SDL 1.2's records, numbers and key symbols. */
#ifndef PARVONA_SDL_EVENTS_H
#define PARVONA_SDL_EVENTS_H

#include "SDL_stdinc.h"

/* Input reaches the game in two ways: as SDL_Event records taken from a queue, or as current state
   read through the key and joystick getters. A reader of the queue looks at the type first and
   then at the union member belonging to it. The numeric values follow SDL 1.2, so code written
   against that library's numbers keeps its meaning. */
#define SDL_RELEASED 0
#define SDL_PRESSED 1

/* The key symbols the game's keyboard controls use, with SDL 1.2's values. */
typedef enum {
  /* Symbols below 128 equal the ASCII code of the unshifted key, so SDLK_a is 'a'; keys without a
     character, such as the arrows, lie above that range. */
  SDLK_UNKNOWN = 0,
  SDLK_ESCAPE = 27,
  SDLK_PLUS = 43,
  SDLK_MINUS = 45,
  SDLK_EQUALS = 61,
  SDLK_a = 97,
  SDLK_d = 100,
  SDLK_m = 109,
  SDLK_w = 119,
  SDLK_KP_MINUS = 269,
  SDLK_KP_PLUS = 270,
  SDLK_UP = 273,
  SDLK_DOWN = 274,
  SDLK_RIGHT = 275,
  SDLK_LEFT = 276,
  /* An upper bound rather than a key; a table indexed by SDLKey needs this many entries. */
  SDLK_LAST = 323
} SDLKey;

typedef enum { KMOD_NONE = 0x0000 } SDLMod;

typedef struct SDL_keysym {
  Uint8 scancode;
  SDLKey sym;
  SDLMod mod;
  Uint16 unicode;
} SDL_keysym;

typedef enum {
  /* Unnumbered entries count up from here, which makes SDL_QUIT 12 and SDL_VIDEOEXPOSE 17;
     inserting or removing one would shift those after it. */
  SDL_NOEVENT = 0,
  SDL_ACTIVEEVENT,
  SDL_KEYDOWN,
  SDL_KEYUP,
  SDL_MOUSEMOTION,
  SDL_MOUSEBUTTONDOWN,
  SDL_MOUSEBUTTONUP,
  SDL_JOYAXISMOTION,
  SDL_JOYBALLMOTION,
  SDL_JOYHATMOTION,
  SDL_JOYBUTTONDOWN,
  SDL_JOYBUTTONUP,
  SDL_QUIT,
  SDL_SYSWMEVENT,
  SDL_EVENT_RESERVEDA,
  SDL_EVENT_RESERVEDB,
  SDL_VIDEORESIZE,
  SDL_VIDEOEXPOSE,
  /* Set explicitly, leaving 18 to 23 unnamed; the program's own events have the values from 24 to
     31. */
  SDL_USEREVENT = 24,
  SDL_NUMEVENTS = 32
} SDL_EventType;

typedef struct SDL_ActiveEvent {
  Uint8 type;
  Uint8 gain;
  Uint8 state;
} SDL_ActiveEvent;

typedef struct SDL_KeyboardEvent {
  Uint8 type;
  Uint8 which;
  Uint8 state;
  SDL_keysym keysym;
} SDL_KeyboardEvent;

typedef struct SDL_JoyAxisEvent {
  Uint8 type;
  Uint8 which;
  Uint8 axis;
  /* Signed 16 bits, from -32768 to 32767, with the axis at rest near 0. */
  Sint16 value;
} SDL_JoyAxisEvent;

typedef struct SDL_JoyHatEvent {
  Uint8 type;
  Uint8 which;
  Uint8 hat;
  Uint8 value;
} SDL_JoyHatEvent;

typedef struct SDL_JoyButtonEvent {
  Uint8 type;
  Uint8 which;
  Uint8 button;
  Uint8 state;
} SDL_JoyButtonEvent;

typedef struct SDL_QuitEvent {
  Uint8 type;
} SDL_QuitEvent;

typedef struct SDL_UserEvent {
  Uint8 type;
  int code;
  /* Bare pointers: the record does not say who frees what they point to, so sender and receiver
     must agree on it. */
  void* data1;
  void* data2;
} SDL_UserEvent;

/* Each member record begins with the same Uint8 type, so type can be read before it is known which
   member is filled in. */
typedef union SDL_Event {
  Uint8 type;
  SDL_ActiveEvent active;
  SDL_KeyboardEvent key;
  SDL_JoyAxisEvent jaxis;
  SDL_JoyHatEvent jhat;
  SDL_JoyButtonEvent jbutton;
  SDL_QuitEvent quit;
  SDL_UserEvent user;
} SDL_Event;

/* Left incomplete here, so callers can only hold a pointer to it and must go through the functions
   below. */
typedef struct _SDL_Joystick SDL_Joystick;

/* Directions are bits, and a diagonal combines two: up and right is 0x03. Test with & rather than
   ==. */
#define SDL_HAT_CENTERED 0x00
#define SDL_HAT_UP 0x01
#define SDL_HAT_RIGHT 0x02
#define SDL_HAT_DOWN 0x04
#define SDL_HAT_LEFT 0x08

#ifdef __cplusplus
extern "C" {
#endif

DECLSPEC void SDLCALL SDL_PumpEvents(void);
DECLSPEC int SDLCALL SDL_PollEvent(SDL_Event* event);
DECLSPEC int SDLCALL SDL_PushEvent(SDL_Event* event);
DECLSPEC Uint8* SDLCALL SDL_GetKeyState(int* numkeys);

DECLSPEC int SDLCALL SDL_NumJoysticks(void);
DECLSPEC SDL_Joystick* SDLCALL SDL_JoystickOpen(int device_index);
DECLSPEC void SDLCALL SDL_JoystickClose(SDL_Joystick* joystick);
DECLSPEC int SDLCALL SDL_JoystickNumAxes(SDL_Joystick* joystick);
DECLSPEC int SDLCALL SDL_JoystickNumHats(SDL_Joystick* joystick);
DECLSPEC int SDLCALL SDL_JoystickNumButtons(SDL_Joystick* joystick);
DECLSPEC Sint16 SDLCALL SDL_JoystickGetAxis(SDL_Joystick* joystick, int axis);
DECLSPEC Uint8 SDLCALL SDL_JoystickGetHat(SDL_Joystick* joystick, int hat);
DECLSPEC Uint8 SDLCALL SDL_JoystickGetButton(SDL_Joystick* joystick, int button);
DECLSPEC void SDLCALL SDL_JoystickUpdate(void);

#ifdef __cplusplus
}
#endif

#endif
