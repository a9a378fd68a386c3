// The measuring program opens no sound, so it needs no resampler: an empty one links in its place.
#include "formats/resample.h"
Resampler::Resampler(int c, double r) : channels_(c), ratio_(r) {}
Resampler::~Resampler() {}
bool Resampler::Process(const float*, long, bool, std::vector<float>&) { return false; }
