// Writes the factory cabinet impulse responses as mono PCM WAV files.
//
// Each response is designed as a magnitude curve and then made minimum-phase (real cepstrum),
// which is how a close-miked loudspeaker behaves: all of the energy arrives at once and decays.
// The curve is the product of
//   - the cabinet: a high-pass where the enclosure stops loading the cone, the cone-in-box
//     resonance just above it, and low-mid body or scoop;
//   - the speaker: presence peaks of the cone, a seeded pattern of narrow break-up peaks and
//     dips, and the steep roll-off above the cone's piston range;
//   - the microphone: its capsule's own presence rise, proximity bass, how much presence and top
//     it sees on or off axis, and the comb of the path difference between dust cap and cone;
//   - the echo of the back panel (or, behind an open back, of the wall, inverted).
// To that comes a little of the room: diffuse sound through the same cabinet, decaying within
// the file, more of it the further the microphone is from the cap.
// A family shares its cabinet and speaker; its members differ only in microphone position.
// Everything is deterministic: no library random generator, fixed design tables.
//
// Usage: galdren_irgen <output folder>        writes the files
//        galdren_irgen --check <folder>       fails unless the folder holds what this program makes

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
using Complex = std::complex<double>;

struct Band
{
    double hz, gainDb, q;
};

struct MicPosition
{
    const char* suffix;   // appended to the family name, e.g. "II"
    double proximityDb;   // low-shelf lift below ~180 Hz from being close to the cone
    double presenceScale; // share of the presence peaks the capsule sees
    double rollOffScale;  // off-axis the cone's top end falls earlier
    double offAxisDb;     // high shelf above ~3 kHz
    double combMs;        // delay of the outer cone's sound behind the dust cap's at this spot
    double combGain;      // and its strength
    double roomDb;        // energy of the room's diffuse sound against the direct sound
};

struct Cabinet
{
    const char* name;
    int sampleRate, bitsPerSample, length;
    double lowCutHz;
    int lowCutOrder;
    Band resonance;
    std::vector<Band> body;     // low-mid lumps (+) and scoops (-)
    std::vector<Band> presence; // cone presence peaks, 1.5 to 5 kHz
    double rollOffHz;
    int rollOffOrder;
    double backWallMs, backWallGain; // echo of the back panel, or of the wall behind an open back (inverted)
    std::uint32_t coneSeed;
    std::vector<MicPosition> mics;
};

// The dynamic capsule's presence rise, the same wherever it points.
constexpr Band capsulePresence { 3800.0, 4.0, 1.1 };

// Microphone positions, from on the dust cap to off axis at the cone's edge.
constexpr MicPosition cap { "I", 2.5, 1.0, 1.0, 0.0, 0.06, 0.45, -36.0 };
constexpr MicPosition capEdge { "II", 1.5, 0.9, 0.9, -2.5, 0.17, 0.4, -33.0 };
constexpr MicPosition cone { "III", 0.8, 0.8, 0.82, -5.0, 0.26, 0.45, -30.0 };
constexpr MicPosition offAxis { "II", 0.5, 0.75, 0.78, -6.0, 0.3, 0.45, -29.0 };

/** The same position on a larger (scale > 1) or smaller cone: the paths grow with the cone. */
MicPosition onCone (MicPosition mic, double scale)
{
    mic.combMs *= scale;
    return mic;
}

MicPosition unnamed (MicPosition mic)
{
    mic.suffix = "";
    return mic;
}

std::vector<Cabinet> factoryCabinets()
{
    // name, rate, bits, samples, low cut Hz and order, resonance, body, presence,
    // roll-off Hz and order, back-wall echo ms and gain, cone seed, microphones
    return {
        // Open-back 1x12, chimey.
        { "ARAGONITE", 48000, 24, 4096, 95.0, 2, { 122.0, 4.0, 1.6 }, { { 900.0, -1.5, 1.0 } }, { { 2200.0, 6.0, 1.8 }, { 3700.0, 4.0, 2.5 } }, 5600.0, 6, 3.4, -0.3, 11u, { unnamed (onCone (capEdge, 1.1)) } },
        // Open-back 2x12, warm.
        { "BRONZE", 44100, 16, 4096, 85.0, 2, { 110.0, 5.0, 1.8 }, { { 260.0, 2.0, 1.2 } }, { { 1800.0, 4.0, 1.6 }, { 3000.0, 3.5, 2.2 } }, 5000.0, 6, 2.9, -0.3, 23u, { onCone (cap, 1.0), onCone (offAxis, 1.0) } },
        // Closed 4x12, modern and tight.
        { "CARBIDE", 48000, 24, 8192, 75.0, 3, { 96.0, 6.0, 2.2 }, { { 520.0, -4.0, 0.9 } }, { { 2600.0, 6.0, 1.8 }, { 4200.0, 5.0, 2.4 } }, 6200.0, 8, 1.9, 0.3, 37u, { unnamed (onCone (capEdge, 0.9)) } },
        // Closed 4x12, vintage, mid-forward.
        { "COBALT", 44100, 24, 4096, 80.0, 3, { 102.0, 5.0, 2.0 }, { { 320.0, 1.5, 1.4 } }, { { 1700.0, 6.0, 1.4 }, { 2800.0, 3.0, 2.0 } }, 5000.0, 6, 2.1, 0.26, 41u, { onCone (cap, 1.15), onCone (capEdge, 1.15), onCone (cone, 1.15) } },
        // Closed 2x12.
        { "COPPER", 48000, 16, 2400, 82.0, 2, { 116.0, 4.5, 2.5 }, {}, { { 2000.0, 4.0, 1.8 }, { 3300.0, 4.0, 2.2 } }, 5500.0, 6, 1.2, 0.28, 53u, { onCone (cap, 0.85), onCone (capEdge, 0.85), onCone (cone, 0.85) } },
        // Closed 4x12, dark and heavy.
        { "GRAPHITE", 48000, 24, 16384, 72.0, 3, { 86.0, 7.0, 2.4 }, { { 650.0, -3.0, 1.0 } }, { { 2400.0, 4.5, 1.6 } }, 5000.0, 8, 2.4, 0.3, 67u, { onCone (cap, 1.25), onCone (offAxis, 1.25) } },
        // Open-back 1x10, small and bright.
        { "IVORY", 44100, 16, 2205, 100.0, 2, { 138.0, 3.5, 1.5 }, { { 450.0, -1.5, 1.2 } }, { { 2800.0, 5.0, 1.8 }, { 4500.0, 4.0, 2.5 } }, 6500.0, 6, 2.5, -0.28, 79u, { onCone (cap, 0.75), onCone (offAxis, 0.75) } },
        // Closed 1x12, modern.
        { "LITHIUM", 48000, 24, 6000, 90.0, 3, { 126.0, 4.0, 2.0 }, { { 380.0, -1.0, 1.5 } }, { { 2100.0, 3.5, 1.8 }, { 3800.0, 5.0, 2.2 } }, 5800.0, 6, 1.4, 0.24, 97u, { onCone (cap, 1.0), onCone (capEdge, 1.0), onCone (cone, 1.0) } },
        // Closed 4x12, modern high gain: scooped.
        { "OBSIDIAN", 44100, 24, 8192, 70.0, 4, { 84.0, 6.0, 2.0 }, { { 750.0, -5.0, 0.8 } }, { { 3200.0, 6.0, 1.6 }, { 4800.0, 4.0, 2.5 } }, 6000.0, 8, 2.2, 0.3, 101u, { onCone (cap, 0.8), onCone (capEdge, 0.8), onCone (cone, 0.8) } },
        // Closed 4x10, punchy.
        { "STEEL", 48000, 16, 8192, 76.0, 3, { 106.0, 5.0, 2.0 }, { { 210.0, 2.0, 1.2 } }, { { 1600.0, 4.0, 1.5 }, { 2600.0, 3.0, 2.0 } }, 5400.0, 6, 1.6, 0.28, 113u, { onCone (cap, 1.35), onCone (capEdge, 1.35), onCone (cone, 1.35) } },
        // Closed 8x10, huge and dark.
        { "TUNGSTEN", 44100, 24, 12000, 70.0, 4, { 90.0, 7.0, 3.0 }, { { 300.0, 1.5, 1.0 } }, { { 2000.0, 5.0, 1.6 }, { 3600.0, 4.5, 2.0 } }, 4600.0, 6, 2.8, 0.3, 127u, { onCone (cap, 1.05), onCone (offAxis, 1.05) } },
    };
}

/** xorshift32: the same numbers on every machine. */
struct Random
{
    std::uint32_t state;

    double next() // 0 ..< 1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 4294967296.0;
    }

    double between (double low, double high) { return low + (high - low) * next(); }
};

/** Magnitude of an analogue peaking filter (gain in dB at hz, bandwidth set by q). */
double peakGain (double f, const Band& band)
{
    const double a = std::pow (10.0, band.gainDb / 40.0);
    const double x = f / band.hz;
    const double d = 1.0 - x * x;
    return std::sqrt ((d * d + std::pow (x * a / band.q, 2.0)) / (d * d + std::pow (x / (a * band.q), 2.0)));
}

/** First-order shelf: gainDb below (low) or above (high) the corner, unity on the other side. */
double shelfGain (double f, double cornerHz, double gainDb, bool low)
{
    const double g = std::pow (10.0, gainDb / 20.0);
    const double x = f / cornerHz;
    return low ? std::sqrt ((x * x + g * g) / (x * x + 1.0))
               : std::sqrt ((g * g * x * x + 1.0) / (x * x + 1.0));
}

double butterworthHighPass (double f, double cornerHz, int order)
{
    return 1.0 / std::sqrt (1.0 + std::pow (cornerHz / std::max (f, 1.0e-3), 2.0 * order));
}

double butterworthLowPass (double f, double cornerHz, int order)
{
    return 1.0 / std::sqrt (1.0 + std::pow (f / cornerHz, 2.0 * order));
}

/** Narrow peaks and dips where the cone breaks up; the same for every mic on one speaker. */
std::vector<Band> coneBreakUp (std::uint32_t seed)
{
    Random random { seed * 2654435761u + 1u };
    std::vector<Band> bands;
    for (int i = 0; i < 5; ++i)
    {
        const double hz = 900.0 * std::pow (6500.0 / 900.0, random.next());
        const double depth = random.between (1.5, 4.0);
        bands.push_back ({ hz, random.next() < 0.5 ? -depth : depth, random.between (3.0, 8.0) });
    }
    return bands;
}

double designMagnitude (double f, const Cabinet& cab, const MicPosition& mic, const std::vector<Band>& breakUp)
{
    double gain = butterworthHighPass (f, cab.lowCutHz, cab.lowCutOrder) * peakGain (f, cab.resonance);
    for (const auto& band : cab.body)
        gain *= peakGain (f, band);
    for (const auto& band : cab.presence)
        gain *= peakGain (f, { band.hz, band.gainDb * mic.presenceScale, band.q });
    for (const auto& band : breakUp)
        gain *= peakGain (f, band);
    gain *= peakGain (f, capsulePresence);

    gain *= butterworthLowPass (f, cab.rollOffHz * mic.rollOffScale, cab.rollOffOrder);
    gain *= shelfGain (f, 180.0, mic.proximityDb, true) * shelfGain (f, 3000.0, mic.offAxisDb, false);

    // Direct sound plus the later sound of the outer cone and the back-wall echo; both lose
    // their top on the way.
    const double w = 2.0 * pi * f;
    const Complex outerCone = mic.combGain / Complex (1.0, f / 5000.0) * std::polar (1.0, -w * mic.combMs * 1.0e-3);
    const Complex echo = cab.backWallGain / Complex (1.0, f / 3000.0) * std::polar (1.0, -w * cab.backWallMs * 1.0e-3);
    gain *= std::abs (1.0 + outerCone + echo);
    return gain;
}

void fft (std::vector<Complex>& x, bool inverse)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const Complex step = std::polar (1.0, (inverse ? 2.0 : -2.0) * pi / (double) len);
        for (size_t start = 0; start < n; start += len)
        {
            Complex w (1.0);
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const Complex a = x[start + k];
                const Complex b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
        }
    }

    if (inverse)
        for (auto& v : x)
            v /= (double) n;
}

/** The minimum-phase impulse response of a magnitude curve (folded real cepstrum). */
std::vector<double> minimumPhase (const std::vector<double>& magnitude)
{
    const size_t n = magnitude.size();
    std::vector<Complex> x (n);
    for (size_t k = 0; k < n; ++k)
        x[k] = std::log (std::max (magnitude[k], 1.0e-5));

    fft (x, true);
    for (size_t i = 1; i < n / 2; ++i)
    {
        x[i] *= 2.0;
        x[n - i] = 0.0;
    }

    fft (x, false);
    for (auto& v : x)
        v = std::exp (v);

    fft (x, true);
    std::vector<double> impulse (n);
    for (size_t i = 0; i < n; ++i)
        impulse[i] = x[i].real();
    return impulse;
}

/** Adds the room: decaying diffuse sound heard through the same cabinet, starting just after the
    direct sound and 60 dB down by 40 % of the file's length. */
void addRoom (std::vector<double>& impulse, const Cabinet& cab, const MicPosition& mic, std::uint32_t seed)
{
    const size_t n = impulse.size();
    const double decaySamples = 0.4 * cab.length / std::log (1000.0);
    const size_t onset = (size_t) (0.0015 * cab.sampleRate);
    const double rampSamples = 0.002 * cab.sampleRate;

    Random random { seed };
    std::vector<Complex> room (n), direct (impulse.begin(), impulse.end());
    double energy = 0.0;
    for (size_t i = onset; i < n; ++i)
    {
        const double t = (double) (i - onset);
        room[i] = std::exp (-t / decaySamples) * std::min (1.0, t / rampSamples) * random.between (-1.0, 1.0);
        energy += std::norm (room[i]);
    }
    for (auto& v : room)
        v *= std::sqrt (std::pow (10.0, mic.roomDb / 10.0) / energy);

    fft (direct, false);
    fft (room, false);
    for (size_t k = 0; k < n; ++k)
        room[k] *= direct[k];
    fft (room, true);
    for (size_t i = 0; i < n; ++i)
        impulse[i] += room[i].real();
}

/** Power in dB averaged over log-spaced frequencies: the loudness a guitar hears. */
double meanLevelDb (const Cabinet& cab, const MicPosition& mic, const std::vector<Band>& breakUp)
{
    double power = 0.0;
    constexpr int points = 200;
    for (int i = 0; i < points; ++i)
        power += std::pow (designMagnitude (150.0 * std::pow (4000.0 / 150.0, i / (points - 1.0)), cab, mic, breakUp), 2.0);
    return 10.0 * std::log10 (power / points);
}

std::vector<double> designImpulse (const Cabinet& cab, size_t micIndex)
{
    const auto& mic = cab.mics[micIndex];
    constexpr size_t fftSize = 1 << 16;
    const auto breakUp = coneBreakUp (cab.coneSeed);
    const double scale = std::pow (10.0, -meanLevelDb (cab, mic, breakUp) / 20.0);

    std::vector<double> magnitude (fftSize);
    for (size_t k = 0; k <= fftSize / 2; ++k)
    {
        magnitude[k] = scale * designMagnitude (k * (double) cab.sampleRate / fftSize, cab, mic, breakUp);
        magnitude[(fftSize - k) % fftSize] = magnitude[k];
    }

    auto impulse = minimumPhase (magnitude);
    addRoom (impulse, cab, mic, cab.coneSeed * 40503u + (std::uint32_t) micIndex);
    impulse.resize ((size_t) cab.length);

    // Half-cosine fade over the last 30 %: the tail ends in silence, not a click.
    const int fadeStart = cab.length * 7 / 10;
    for (int i = fadeStart; i < cab.length; ++i)
        impulse[(size_t) i] *= 0.5 * (1.0 + std::cos (pi * (i - fadeStart) / (cab.length - fadeStart)));
    return impulse;
}

void putLittleEndian (std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((unsigned char) (value >> (8 * i)));
}

std::vector<unsigned char> encodeWav (const std::vector<double>& samples, int sampleRate, int bitsPerSample)
{
    const int bytesPerSample = bitsPerSample / 8;
    const auto dataBytes = (std::uint32_t) (samples.size() * (size_t) bytesPerSample);
    std::vector<unsigned char> out { 'R', 'I', 'F', 'F' };
    putLittleEndian (out, 36 + dataBytes, 4);
    out.insert (out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    putLittleEndian (out, 16, 4);
    putLittleEndian (out, 1, 2); // PCM
    putLittleEndian (out, 1, 2); // mono
    putLittleEndian (out, (std::uint32_t) sampleRate, 4);
    putLittleEndian (out, (std::uint32_t) (sampleRate * bytesPerSample), 4);
    putLittleEndian (out, (std::uint32_t) bytesPerSample, 2);
    putLittleEndian (out, (std::uint32_t) bitsPerSample, 2);
    out.insert (out.end(), { 'd', 'a', 't', 'a' });
    putLittleEndian (out, dataBytes, 4);

    const double fullScale = std::ldexp (1.0, bitsPerSample - 1) - 1.0;
    for (double sample : samples)
    {
        const auto value = (std::int32_t) std::lround (std::clamp (sample, -1.0, 1.0) * fullScale);
        putLittleEndian (out, (std::uint32_t) value, bytesPerSample);
    }
    return out;
}
bool writeFile (const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose (file) == 0 && written;
}

std::vector<unsigned char> readFile (const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen (path.c_str(), "rb"))
    {
        for (int c; (c = std::fgetc (file)) != EOF;)
            bytes.push_back ((unsigned char) c);
        std::fclose (file);
    }
    return bytes;
}

/** Same header, and every sample within one step: another libm may round the last bit otherwise. */
bool matches (const std::vector<unsigned char>& shipped, const std::vector<unsigned char>& made, int bitsPerSample)
{
    constexpr size_t headerSize = 44;
    if (shipped.size() != made.size() || ! std::equal (made.begin(), made.begin() + headerSize, shipped.begin()))
        return false;

    const size_t step = (size_t) bitsPerSample / 8;
    const auto sampleAt = [step] (const std::vector<unsigned char>& bytes, size_t offset) {
        std::uint32_t value = 0;
        for (size_t i = step; i-- > 0;)
            value = (value << 8) | bytes[offset + i];
        const int shift = 32 - 8 * (int) step; // sign-extend
        return (std::int32_t) (value << shift) >> shift;
    };
    for (size_t offset = headerSize; offset < made.size(); offset += step)
        if (std::abs (sampleAt (made, offset) - sampleAt (shipped, offset)) > 1)
            return false;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const bool check = argc == 3 && std::string (argv[1]) == "--check";
    if (argc != 2 && ! check)
    {
        std::fprintf (stderr, "usage: %s [--check] <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[argc - 1];

    int failures = 0;
    for (const auto& cab : factoryCabinets())
    {
        for (size_t m = 0; m < cab.mics.size(); ++m)
        {
            const auto& mic = cab.mics[m];
            const std::string name = std::string (cab.name) + (*mic.suffix != 0 ? " " : "") + mic.suffix;
            const std::string path = folder + "/" + name + ".wav";
            const auto impulse = designImpulse (cab, m);

            double peak = 0.0;
            for (double v : impulse)
                peak = std::max (peak, std::abs (v));
            if (peak > 0.98)
            {
                std::fprintf (stderr, "%s: peak %.3f would clip\n", name.c_str(), peak);
                return 1;
            }

            const auto bytes = encodeWav (impulse, cab.sampleRate, cab.bitsPerSample);
            if (check)
            {
                if (! matches (readFile (path), bytes, cab.bitsPerSample))
                {
                    std::fprintf (stderr, "%s differs from what the generator makes\n", path.c_str());
                    ++failures;
                }
                continue;
            }

            if (! writeFile (path, bytes))
            {
                std::fprintf (stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf ("%-14s %5d Hz %2d bit %5d samples %6zu bytes  peak %.3f\n", name.c_str(), cab.sampleRate, cab.bitsPerSample, cab.length, bytes.size(), peak);
        }
    }
    return failures == 0 ? 0 : 1;
}
