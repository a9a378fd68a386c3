/* cosf as the desktop's C library computes it, so the ball's spin is the same bits on the
   handheld: newlib's own cosf rounds otherwise on about one angle in ten that the game meets.

   Algorithm and coefficients: glibc 2.36's cosf (sysdeps/ieee754/flt-32/s_cosf.c,
   s_sincosf.h, sincosf_poly.h, s_sincosf_data.c, which come from Arm's optimized-routines),
   on targets without round-to-integer instructions, evaluated in double precision without
   fused multiply-adds; worst error 0.56 ulp. glibc's x86-64 variant with fused multiply-adds
   gives the same results on every angle the game meets (tools/mathcheck). */
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

/* One quadrant's polynomials: the second set computes -cos, for negation for free. */
struct poly {
  double c0, c1, c2, c3, c4; /* cosine */
  double s1, s2, s3;         /* sine */
};

static const struct poly polys[2] = {
    {0x1p0, -0x1.ffffffd0c621cp-2, 0x1.55553e1068f19p-5, -0x1.6c087e89a359dp-10, 0x1.99343027bf8c3p-16,
     -0x1.555545995a603p-3, 0x1.1107605230bc4p-7, -0x1.994eb3774cf24p-13},
    {-0x1p0, 0x1.ffffffd0c621cp-2, -0x1.55553e1068f19p-5, 0x1.6c087e89a359dp-10, -0x1.99343027bf8c3p-16,
     -0x1.555545995a603p-3, 0x1.1107605230bc4p-7, -0x1.994eb3774cf24p-13},
};
static const double quadrant_sign[4] = {1.0, -1.0, -1.0, 1.0};
static const double half_pi_inv_2p24 = 0x1.45F306DC9C883p+23; /* 2/pi, scaled by 2^24 */
static const double half_pi = 0x1.921FB54442D18p0;
static const double pi_2m62 = 0x1.921FB54442D18p-62; /* 2 pi * 2^-64 */
static const float quarter_pi = 0x1.921FB6p-1f;

/* 4/pi to 192 bits; each entry adds 8 new bits, so every read is aligned. */
static const uint32_t four_over_pi[24] = {
    0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44, 0x6e4e4415, 0x4e441529,
    0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1, 0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0,
    0x34ddc0db, 0xddc0db62, 0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041,
};

static uint32_t bits_of(float x) {
  uint32_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

/* The exponent's top bits without the sign: compares magnitudes cheaply. */
static uint32_t abs_top12(float x) { return (bits_of(x) >> 20) & 0x7ff; }

/* sin (n even) or cos (n odd) of x in [-pi/4, pi/4], x2 = x * x. Each step is one double
   operation, in this order: the rounding is the algorithm's. */
static float poly_eval(double x, double x2, const struct poly* p, int n) {
  if ((n & 1) == 0) {
    const double x3 = x * x2;
    const double s1 = p->s2 + x2 * p->s3;
    const double x7 = x3 * x2;
    const double s = x + x3 * p->s1;
    return (float)(s + x7 * s1);
  }
  const double x4 = x2 * x2;
  const double c2 = p->c3 + x2 * p->c4;
  const double c1 = p->c0 + x2 * p->c1;
  const double x6 = x4 * x2;
  const double c = c1 + x4 * p->c2;
  return (float)(c + x6 * c2);
}

/* |x| < 120: one multiply-subtract by pi/2; the quadrant ends up in bits 24..31. */
static double reduce_fast(double x, int* quadrant) {
  const double r = x * half_pi_inv_2p24;
  const int n = ((int32_t)r + 0x800000) >> 24;
  *quadrant = n;
  return x - n * half_pi;
}

/* |x| >= 120: the exact fixed-point remainder from 4/pi to 192 bits. */
static double reduce_large(uint32_t xi, int* quadrant) {
  const uint32_t* table = &four_over_pi[(xi >> 26) & 15];
  const int shift = (xi >> 23) & 7;
  xi = (xi & 0xffffff) | 0x800000;
  xi <<= shift;
  uint64_t res0 = xi * table[0];
  const uint64_t res1 = (uint64_t)xi * table[4];
  const uint64_t res2 = (uint64_t)xi * table[8];
  res0 = (res2 >> 32) | (res0 << 32);
  res0 += res1;
  const uint64_t n = (res0 + (1ULL << 61)) >> 62;
  res0 -= n << 62;
  *quadrant = (int)n;
  return (double)(int64_t)res0 * pi_2m62;
}

float cosf(float y) {
  double x = y;
  const struct poly* p = &polys[0];
  int n;
  if (abs_top12(y) < abs_top12(quarter_pi)) {
    if (abs_top12(y) < abs_top12(0x1p-12f)) return 1.0f;
    return poly_eval(x, x * x, p, 1);
  }
  if (abs_top12(y) < abs_top12(120.0f)) {
    x = reduce_fast(x, &n);
    const double s = quadrant_sign[n & 3];
    if (n & 2) p = &polys[1];
    return poly_eval(x * s, x * x, p, n ^ 1);
  }
  if (abs_top12(y) < abs_top12(INFINITY)) {
    const uint32_t xi = bits_of(y);
    const int sign = (int)(xi >> 31);
    x = reduce_large(xi, &n);
    const double s = quadrant_sign[(n + sign) & 3];
    if ((n + sign) & 2) p = &polys[1];
    return poly_eval(x * s, x * x, p, n ^ 1);
  }
  /* Infinity or NaN. */
  errno = EDOM;
  return (y - y) / (y - y);
}
