// Qt binding.
