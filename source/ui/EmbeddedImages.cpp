/*
 * Looks the named resource's bytes up and decodes them through the image cache; missing or empty
 * data gives an invalid Image.
 */
#include "ui/EmbeddedImages.h"

#include "processor/EmbeddedResources.h"

juce::Image loadEmbeddedImage (const char* resourceName)
{
    int size = 0;
    const char* data = getNamedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}
