#pragma once
// The OrvelFX effect plug-in contract, shared by the effect host and every
// effect library.
//
// A library exports three plain C functions (looked up by name):
//   int            GetOrvelFXVersion(void)        must return kOrvelFxVersion (1)
//   OrvelFxEffect* CreateOrvelFX(void)            a new effect object, or null
//   void           DestroyOrvelFX(OrvelFxEffect*) deletes an object of that library
//
// The host uses an effect object only through its table of virtual operations.
// The order of the declarations below IS that table (slot 0 = Init ... slot 10 =
// GetName); never reorder, insert or remove one. There is deliberately no virtual
// destructor (it would add slots at the front of the table): objects are deleted
// only by the library's own DestroyOrvelFX, so the destructor is protected.
//
// Audio is interleaved stereo floats (left, right per frame). Texts returned by
// the name, unit and display operations belong to the library; a display text
// stays valid until the next GetParamDisplay call on any object of the library.

class OrvelFxEffect {
public:
    // slot 0: Reset(sampleRate), then every parameter set to its default.
    // 0 on success; a non-zero Reset result is returned as is.
    virtual int Init(const int* sampleRate) = 0;
    // slot 1: unused by hosts.
    virtual void Reserved() = 0;
    // slot 2: clears the processing state (delay line, indexes, LFO phase); 0.
    virtual int Reset(const int* sampleRate) = 0;
    // slot 3: reads 2 x frames floats from in, writes 2 x frames floats to out.
    // frames <= 0 does nothing.
    virtual void Process(const float* in, float* out, int frames) = 0;
    // slot 4
    virtual int GetParamCount() = 0;
    // slot 5: the stored value (host scale 0..1).
    virtual float GetParam(int index) = 0;
    // slot 6
    virtual void SetParam(int index, float value) = 0;
    // slot 7
    virtual const char* GetParamName(int index) = 0;
    // slot 8
    virtual const char* GetParamDisplay(int index) = 0;
    // slot 9
    virtual const char* GetParamUnit(int index) = 0;
    // slot 10
    virtual const char* GetName() = 0;

protected:
    OrvelFxEffect() = default;
    OrvelFxEffect(const OrvelFxEffect&) = default;
    OrvelFxEffect& operator=(const OrvelFxEffect&) = default;
    ~OrvelFxEffect() = default;
};

// The only version a host accepts.
constexpr int kOrvelFxVersion = 1;

// Export names as the host looks them up.
constexpr const char kOrvelFxVersionExport[] = "GetOrvelFXVersion";
constexpr const char kOrvelFxCreateExport[] = "CreateOrvelFX";
constexpr const char kOrvelFxDestroyExport[] = "DestroyOrvelFX";

extern "C" {
typedef int (*OrvelFxVersionFn)(void);
typedef OrvelFxEffect* (*OrvelFxCreateFn)(void);
typedef void (*OrvelFxDestroyFn)(OrvelFxEffect* effect);
}

// Marks a library's export visible (libraries build with hidden visibility).
#define ORVELFX_EXPORT __attribute__((visibility("default")))

// The plug-in side of the exports. A library defines exactly these three.
extern "C" {
ORVELFX_EXPORT int GetOrvelFXVersion(void);
ORVELFX_EXPORT OrvelFxEffect* CreateOrvelFX(void);
ORVELFX_EXPORT void DestroyOrvelFX(OrvelFxEffect* effect);
}
