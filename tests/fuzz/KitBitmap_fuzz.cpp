// Loads the input as the PNG resource of a kit bitmap and draws whatever it gives. A picture that
// loads must have an accepted size and truly premultiplied pixels; one that does not must be
// 0 x 0 without pixels. The sanitizers report any access outside a buffer.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::ResourceEntry entry{"7", "PNG", data, size};
    const platform::ResourceTable table{&entry, 1};
    platform::setModuleResources(&table);
    CBitmap* bitmap = new CBitmap(7);
    platform::setModuleResources(nullptr);

    const int w = bitmap->getWidth();
    const int h = bitmap->getHeight();
    if (!bitmap->isLoaded()) {
        fuzztest::check(w == 0 && h == 0 && bitmap->getPixels() == nullptr);
    } else {
        fuzztest::check(w > 0 && h > 0 && w <= CBitmap::kMaxSide && h <= CBitmap::kMaxSide);
        fuzztest::check((long long)w * h <= (1LL << 24));
        const std::uint8_t* p = bitmap->getPixels();
        for (long long i = 0; i < (long long)w * h; ++i, p += 4)
            fuzztest::check(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
    }
    CBitmap target(8, 8);
    CDrawContext context(&target);
    context.setOffset({-1.0f, 2.0f});
    bitmap->draw(&context, CRect(0, 0, 9, 9), CPoint(float(w) / 2, 1.0f));
    bitmap->setNoAlpha(true);
    bitmap->drawTransparent(&context, CRect(-3, -3, 5, 5));
    bitmap->remember();
    bitmap->forget();
    bitmap->forget();
    return 0;
}
